// The animated cursor: its strip image, the folder's frame and hot-spot settings and the
// frame tasks.
#include "engine/render/CAnimatedMouseCursor.h"

#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/ResourceTasks.h"
#include "platform/win32/Files.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Profile.h"

namespace {
// Plays an animated mouse cursor from a strip image, one frame at a time. SetImage chooses the
// image, reads its frame count and hot spot from the folder's ini file and queues the first frame.
// Tick events then arrive through HandleEvent, and Tick advances the frame and queues the next
// one. This class draws nothing itself: QueueFrame hands image, surface and frame number to a task
// in the draw manager's queue. Frames are numbered from 1 to m_frameCount.
constexpr uint32_t kCursorTickEvent = 0x8042;
constexpr const char* kDefinitionFile = "Default.ini";
constexpr const char* kSurfaceName = "MouseCursorSurface";

// The file name without folder and extension: the definition's section.
std::string SectionOf(const std::string& name)
{
    // The folder is cut off first, so a dot in a folder name is not taken for the extension:
    // "set.1\Arrow.tga" gives "Arrow".
    const size_t slash = name.find_last_of("\\/");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    return base;
}
} // namespace

CAnimatedMouseCursor::CAnimatedMouseCursor(const char* folder, const char* imageName) : m_ticks(1)
{
    m_ticks.InitializeTiming();
    m_ticks.SetUseEvent(1);
    m_ticks.SetTickRate(kFramesPerSecond);
    m_ticks.ResetTick();

    m_folder = folder ? folder : "";
    // Paths are made by plain concatenation later on, so the folder must end in a separator.
    if (m_folder.empty() || (m_folder.back() != '\\' && m_folder.back() != '/')) m_folder += '\\';

    if (CResourceManager* resources = AcquireResourceManager()) {
        m_surface = resources->GetSurface(kSurfaceName, kCursorSize, kCursorSize, kCursorFormat, 1, true, true);
        ReleaseResourceManager();
    }
    // Comes after the surface is fetched, because QueueFrame drops the frame when there is no
    // surface.
    SetImage(imageName);
}

CAnimatedMouseCursor::~CAnimatedMouseCursor()
{
    // Either pointer can be null, since fetching the surface or the texture may have failed.
    if (m_surface) m_surface->Release();
    if (m_image) m_image->Release();
}

void CAnimatedMouseCursor::SetImage(const char* name)
{
    m_frame = 1;
    const std::string requested = name ? name : "";
    const std::string path = m_folder + requested;
    // A path that differs only in case counts as the same image and keeps the loaded texture.
    if (m_image && bx::path::CompareNoCase(m_imagePath.c_str(), path.c_str()) != 0) {
        m_image->Release();
        m_image = nullptr;
        m_imagePath.clear();
    }
    std::string found;
    // An empty or unresolvable name ends here without a queued frame; an image from another path
    // has already been released.
    if (requested.empty() || !bx::path::ResolveExisting(path.c_str(), found)) {
        m_imageName.clear();
        return;
    }
    m_imageName = requested;
    // Must precede QueueFrame, which passes the frame count and hot spot on to the task.
    ReadDefinition(requested);
    m_ticks.ResetTick();
    if (!m_image) {
        if (CResourceManager* resources = AcquireResourceManager()) {
            m_image = resources->GetTextureFromPack(path.c_str(), nullptr, true, true);
            ReleaseResourceManager();
        }
        // The path is recorded only with a texture in hand, so it describes the image actually
        // held.
        if (m_image) m_imagePath = path;
    }
    m_frame = 1;
    QueueFrame();
}

// Setting the current name again rereads the ini file and restarts at frame 1, while an image
// already held is kept because its path is unchanged.
void CAnimatedMouseCursor::ReapplyImage()
{
    const std::string name = m_imageName;
    SetImage(name.c_str());
}

void CAnimatedMouseCursor::Tick(float /*seconds*/)
{
    // Nothing advances until both resources are loaded. A cursor with one frame needs no ticks, as
    // SetImage has already queued that frame.
    if (!m_surface || !m_image || !m_surface->IsLoaded() || !m_image->IsLoaded() || m_frameCount <= 1) return;
    m_ticks.UpdateAll();
    if (!m_ticks.IsTickPending()) return;
    m_ticks.ResetTick();
    // With four frames the sequence is 1, 2, 3, 4, 1.
    if (++m_frame > m_frameCount) m_frame = 1;
    QueueFrame();
}

HRESULT CAnimatedMouseCursor::HandleEvent(uint32_t event, uint32_t milliseconds, int32_t /*position*/)
{
    // The event code sits in the upper 16 bits: 0x80420000 >> 16 is 0x8042, and the lower half is
    // ignored. Tick does not use the seconds; m_ticks sets the pace.
    if ((event >> 16) == kCursorTickEvent) Tick(static_cast<float>(milliseconds) / 1000.0f);
    return S_OK;
}

void CAnimatedMouseCursor::ReadDefinition(const std::string& name)
{
    const std::string file = m_folder + kDefinitionFile;
    const std::string section = SectionOf(name);
    const auto frames = static_cast<int32_t>(GetPrivateProfileIntA(section.c_str(), "Frames", 1, file.c_str()));
    // The frame width divides by the count: content that names none or a negative count gets one.
    m_frameCount = frames < 1 ? 1 : frames;
    // A hot spot off the 32 x 32 cursor is refused by the device every time: keep it on it.
    const auto clamp = [](UINT value) {
        // The profile call returns an unsigned value, so -5 arrives as a huge number; the cast
        // makes it negative again and it becomes 0, while 40 becomes 31.
        const auto v = static_cast<int32_t>(value);
        return v < 0 ? 0 : (v >= kCursorSize ? kCursorSize - 1 : v);
    };
    m_hotSpotX = clamp(GetPrivateProfileIntA(section.c_str(), "Hot spot x", 0, file.c_str()));
    m_hotSpotY = clamp(GetPrivateProfileIntA(section.c_str(), "Hot spot y", 0, file.c_str()));
}

void CAnimatedMouseCursor::QueueFrame()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !m_image || !m_surface) return;
    auto* task = new (std::nothrow) CUpdateMouseCursorImageTask(m_image, m_surface, m_frame, m_frameCount,
                                                               static_cast<uint32_t>(m_hotSpotX),
                                                               static_cast<uint32_t>(m_hotSpotY));
    if (!task) return;
    // This reference keeps the task alive during the hand-over; the Release after QueueTask gives
    // up only this function's share.
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
}
