/* Sizes and offsets of the exported structures in their 32-bit layout (Layout32.c). */
#ifndef LAYOUT32_H
#define LAYOUT32_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef struct Layout32Entry {
    const char* name;
    size_t value;
} Layout32Entry;
extern const Layout32Entry kLayout32Sizes[];
extern const Layout32Entry kLayout32Offsets[];
#ifdef __cplusplus
}
#endif
#endif
