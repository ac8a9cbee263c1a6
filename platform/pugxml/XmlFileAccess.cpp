// File access of the XML kit, through the platform's path resolver.
#include "platform/pugxml/XmlFileAccess.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/win32/PathResolver.h"

namespace pug {

// Reads a file opened by bx_fopen in 64 KiB chunks and reports failure as an errno value, emptying
// the caller's string so that no partial content is left.
int read_xml_file(const char* path, std::string& bytes)
{
    bytes.clear();
    if (!path || !*path) return ENOENT;
    errno = 0;
    FILE* f = bx_fopen(path, "rb");
    if (!f) return errno ? errno : ENOENT;
    int err = 0;
    try {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        if (std::ferror(f)) err = EIO;
    } catch (const std::bad_alloc&) {
        // Caught here so that the file is still closed below.
        err = ENOMEM;
    }
    std::fclose(f);
    if (err) bytes.clear();
    return err;
}

} // namespace pug
