// The graphics wrapper base: source, image information and the loaded flag.
#include "engine/render/CGraphicWrapper.h"

#include <cstring>

CGraphicWrapper::CGraphicWrapper()
{
    // Any thread takes and drops references while the render thread's tasks hold them too.
    SetThreadSafe(1);
    CGraphicWrapper::ResetParameters();
}

CGraphicWrapper::~CGraphicWrapper() = default;

void CGraphicWrapper::ResetParameters()
{
    m_sourceSize = 0;
    m_imageInfo = GFXImageInfo{};
    m_width = 0;
    m_height = 0;
    SetLoaded(0);
}

void CGraphicWrapper::Unload()
{
    ReleaseObject();
    m_path.clear();
    m_baseName.clear();
    m_sourcePack.clear();
    m_sourceSize = 0;
    m_imageInfo = GFXImageInfo{};
    m_width = 0;
    m_height = 0;
}

void CGraphicWrapper::SetSource(const char* path, const char* sourcePack)
{
    Unload();
    m_path = path ? path : "";
    m_folder.clear();
    if (!m_path.empty()) {
        // Drive and folder without the trailing separator; the file name without its extension.
        const size_t slash = m_path.find_last_of("\\/");
        std::string file = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
        if (slash != std::string::npos) m_folder = m_path.substr(0, slash);
        else if (m_path.size() >= 2 && m_path[1] == ':') {
            m_folder = m_path.substr(0, 2);
            file = m_path.substr(2);
        }
        const size_t dot = file.find_last_of('.');
        m_baseName = dot == std::string::npos ? file : file.substr(0, dot);
    }
    m_sourcePack = sourcePack ? sourcePack : "";
}

void CGraphicWrapper::SetImageInfo(const GFXImageInfo* info)
{
    if (info) m_imageInfo = *info;
    else m_imageInfo = GFXImageInfo{};
}
