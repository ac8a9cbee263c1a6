// ZIP archives through minizip, with the paths found by the project's path resolver.
#include "engine/foundation/ZipArchiveWriter.h"

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Windows.h"

#include <minizip/zip.h>

#include <cstring>
#include <vector>

namespace {

// Builds a ZIP archive file by file with minizip. Open closes what was open and creates the new
// archive, each successful AddFile puts one entry into it, and Close or the destructor finishes
// it; without that step the archive lacks its central directory. The handle m_zip is the shared
// state: null means closed, and Open, AddFile and Close take the lock before touching it.
std::string Utf8(const BXCHAR* text)
{
    return text ? ToUtf8(text) : std::string();
}

// The name part of a path: after the last '\' or '/'.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ZipArchiveWriter::ZipArchiveWriter(const BXCHAR* archivePath)
{
    Open(archivePath);
}

ZipArchiveWriter::~ZipArchiveWriter()
{
    Close();
}

void ZipArchiveWriter::Close()
{
    RecursiveLockGuard guard(&m_lock);
    CloseLocked();
}

// Expects the caller to hold m_lock. Setting m_zip to null makes a second call do nothing.
void ZipArchiveWriter::CloseLocked()
{
    if (m_zip)
        zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
}

bool ZipArchiveWriter::Open(const BXCHAR* archivePath)
{
    RecursiveLockGuard guard(&m_lock);
    CloseLocked();
    if (!archivePath || !*archivePath)
        return false;
    // Stored before the archive is created, so GetPath gives the new path even when creating it
    // fails below.
    m_path = archivePath;
    std::string real;
    bx::path::ResolveForCreate(Utf8(archivePath).c_str(), real);
    m_zip = zipOpen(real.c_str(), APPEND_STATUS_CREATE);
    return m_zip != nullptr;
}

bool ZipArchiveWriter::AddFile(const BXCHAR* filePath, const BXCHAR* nameInArchive)
{
    RecursiveLockGuard guard(&m_lock);
    if (!m_zip || !filePath || !*filePath)
        return false;
    const std::string path = Utf8(filePath);

    zip_fileinfo info;
    // minizip takes the date from tmz_date when dosDate is 0, so this clearing matters for the
    // fields set below.
    std::memset(&info, 0, sizeof(info));
    SYSTEMTIME t{};
    if (!GetFileLocalTime(path.c_str(), &t))
        GetLocalTime(&t);
    info.tmz_date.tm_year = t.wYear;
    info.tmz_date.tm_mon = t.wMonth - 1u;     // minizip counts months from 0
    info.tmz_date.tm_mday = t.wDay;
    info.tmz_date.tm_hour = t.wHour;
    info.tmz_date.tm_min = t.wMinute;
    info.tmz_date.tm_sec = t.wSecond;
    info.internal_fa = 128;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    info.external_fa = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;

    std::string name = nameInArchive && *nameInArchive ? Utf8(nameInArchive) : BaseName(path);
    if (name.size() > 259)
        name.resize(259);
    if (zipOpenNewFileInZip(static_cast<zipFile>(m_zip), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return false;
    unsigned char* data = nullptr;
    int size = 0;
    // LoadFile answers 0 on success and leaves the buffer to this method, which frees it with
    // delete[]. The entry is already open by now, so it gets closed whatever the read gave.
    if (LoadFile(path.c_str(), &data, &size) == 0 && data && size > 0)
        zipWriteInFileInZip(static_cast<zipFile>(m_zip), data, static_cast<unsigned>(size));
    delete[] data;
    zipCloseFileInZip(static_cast<zipFile>(m_zip));
    return true;
}
