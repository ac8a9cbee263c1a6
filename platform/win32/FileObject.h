// Internal to this layer: the object behind a file handle, and helpers shared by the file
// functions (attributes from stat, the not-found error of a path).
#pragma once

#include <string>
#include <sys/stat.h>

#include "platform/win32/KernelObject.h"

namespace bx::win32 {

class FileObject : public KernelObject {
public:
    FileObject() : KernelObject(ObjectKind::File) {}
    ~FileObject() override;

    int fd = -1;
    bool ownsFd = true;          // false for the standard streams
    bool deleteOnClose = false;
    std::string path;            // the resolved path
};

// Windows attributes of an entry: `name` is its last component (dot-files are hidden).
DWORD AttributesOf(const char* name, const struct stat& info);
// ERROR_PATH_NOT_FOUND when the folder of `path` does not exist, else ERROR_FILE_NOT_FOUND.
DWORD NotFoundError(const char* path);
// The last component of a native path.
std::string LastComponent(const std::string& native);
// Copies the text with Windows' buffer rule: the length without the terminator when it fits,
// else the size needed with it (nothing copied).
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size);

} // namespace bx::win32
