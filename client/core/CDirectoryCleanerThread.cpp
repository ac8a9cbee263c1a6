// The directory cleaner: one listing pass, then one file considered (and perhaps deleted) per step.
#include "client/core/CDirectoryCleanerThread.h"

#include "client/core/FileAge.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/PathResolver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The real location of a folder with a trailing '/', or empty when it does not exist.
std::string RealFolder(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

// The file's name: the text after the last separator of either kind.
BXString NamePart(const BXString& path)
{
    const size_t cut = path.find_last_of(u"\\/");
    return cut == BXString::npos ? path : path.substr(cut + 1);
}

// Deletes the regular file at path when the folder holding it really lies inside one of the
// roots. The folder is opened once and the check and the deletion both go through that handle,
// so a folder or link swapped in meanwhile cannot redirect the deletion.
bool DeleteInside(const std::string& path, const std::vector<std::string>& roots)
{
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;

    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool deleted = false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char where[PATH_MAX + 1];
    const ssize_t length = ::readlink(link, where, PATH_MAX);
    if (length > 0) {
        std::string folder(where, static_cast<size_t>(length));
        if (folder.back() != '/') folder += '/';
        bool inside = false;
        for (const std::string& root : roots)
            if (folder.compare(0, root.size(), root) == 0) inside = true;
        struct stat info {};
        if (inside && ::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            deleted = ::unlinkat(dir, name.c_str(), 0) == 0;
    }
    ::close(dir);
    return deleted;
}

// Deeper trees than this are not dumps of ours.
constexpr int kMaxDepth = 32;

// Indexes the folder's matching files, then its subfolders' depth first in byte order. Folder
// links are not entered: the index would otherwise walk wherever a link (or a loop of links)
// leads.
void IndexFolder(FileIndex& index, const BXString& folder, const BXString& mask, int depth)
{
    index.AddFolder(folder.c_str(), mask.c_str(), false, FILEINDEX_TAG_ALL, false);
    if (depth >= kMaxDepth) return;
    std::string native;
    if (!bx::path::ResolveExisting(ToUtf8(folder.c_str()).c_str(), native)) return;
    std::vector<std::string> subfolders;
    std::error_code error;
    for (std::filesystem::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_directory(kind)) continue;
        subfolders.push_back(name);
    }
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& name : subfolders)
        IndexFolder(index, folder + u"/" + ToUtf16(name.c_str()), mask, depth + 1);
}

}  // namespace

CDirectoryCleanerThread::CDirectoryCleanerThread() : m_index(std::make_unique<FileIndex>())
{
    m_index->foldCase = true;
    m_index->stripExtensions = true;
}

CDirectoryCleanerThread::~CDirectoryCleanerThread()
{
    StopBeforeDestruction();
}

void CDirectoryCleanerThread::AddFolderAndMask(const BXCHAR* folder, const BXCHAR* mask)
{
    if (!folder || !folder[0] || !mask || !mask[0]) return;
    m_folders.emplace_back(folder);
    m_masks.emplace_back(mask);
}

void CDirectoryCleanerThread::BuildList()
{
    for (size_t i = 0; i < m_folders.size(); ++i) {
        IndexFolder(*m_index, m_folders[i], m_masks[i], 0);
        std::string resolved;
        if (bx::path::ResolveExisting(ToUtf8(m_folders[i].c_str()).c_str(), resolved)) {
            const std::string root = RealFolder(resolved);
            if (!root.empty()) m_roots.push_back(root);
        }
    }
    const FileIndex::Range range = m_index->FindType(FILEINDEX_TAG_ALL);
    for (auto it = range.first; it != range.second; ++it) m_files.push_back(it->second.path);
    m_length = static_cast<uint32_t>(m_files.size());
    m_listed = true;
}

void CDirectoryCleanerThread::Consider(const BXString& path)
{
    const BXString name = NamePart(path);
    if (name.empty() || name[0] == u'.' || name.find(u'.') == BXString::npos) return;
    if (m_maximumAge != 0 && GetFileAgeInDays(path.c_str()) <= static_cast<int64_t>(m_maximumAge)) return;
    std::string native;
    if (!bx::path::ResolveExisting(ToUtf8(path.c_str()).c_str(), native)) return;
    DeleteInside(native, m_roots);   // a file that cannot be deleted is passed over
}

int CDirectoryCleanerThread::DoWork(uint32_t)
{
    if (!m_listed) {
        if (!m_index) return 0;
        BuildList();
    }
    if (m_position >= m_length) return 0;
    Consider(m_files[m_position]);
    ++m_position;
    return 1;
}
