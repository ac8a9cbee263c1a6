// The game's animated cursor on the device cursor: a strip of frames from a cursor folder,
// advanced 30 times a second by queued device tasks.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/TickCounter.h"
#include "platform/win32/WinTypes.h"

class CSurfaceWrapper;
class CTextureWrapper;

// Lives on the main thread; the copies into the cursor surface and the device calls are the
// queued tasks', which hold references of their own to the image and the surface.
class CAnimatedMouseCursor {
public:
    static constexpr int32_t kCursorSize = 32;
    static constexpr int32_t kCursorFormat = 21;   // A8R8G8B8
    static constexpr uint32_t kFramesPerSecond = 30;

    // The folder gets a trailing "\" unless it ends in "\" or "/".
    CAnimatedMouseCursor(const char* folder, const char* imageName);
    ~CAnimatedMouseCursor();
    CAnimatedMouseCursor(const CAnimatedMouseCursor&) = delete;
    CAnimatedMouseCursor& operator=(const CAnimatedMouseCursor&) = delete;

    // Shows the folder's image of that name from frame 1 with its "Default.ini" section. A file
    // that does not exist leaves the device cursor as it is and the current name empty.
    void SetImage(const char* name);
    // The current image again (after a device reset).
    void ReapplyImage();
    // Advances one frame when the counter's tick is due (the rate stays 30 a second).
    void Tick(float seconds);
    // A cursor-tick event (high word 0x8042) ticks with the milliseconds as seconds; 0.
    HRESULT HandleEvent(uint32_t event, uint32_t milliseconds, int32_t position);

    void SetFullScreen(int fullScreen) { m_fullScreen = fullScreen; }
    int IsFullScreen() const { return m_fullScreen; }
    void SetWindow(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetImageName() const { return m_imageName; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetCurrentFrame() const { return m_frame; }
    int32_t GetHotSpotX() const { return m_hotSpotX; }
    int32_t GetHotSpotY() const { return m_hotSpotY; }
    CTextureWrapper* GetImage() const { return m_image; }            // no reference
    CSurfaceWrapper* GetCursorSurface() const { return m_surface; }  // no reference

private:
    void ReadDefinition(const std::string& name);
    void QueueFrame();

    int m_fullScreen = 0;
    HWND m_window = nullptr;
    CSurfaceWrapper* m_surface = nullptr;   // one reference
    CTextureWrapper* m_image = nullptr;     // one reference
    std::string m_imagePath;                // the path m_image was loaded from
    std::string m_folder;
    std::string m_imageName;
    int32_t m_frameCount = 1;
    int32_t m_frame = 1;
    int32_t m_hotSpotX = 0;
    int32_t m_hotSpotY = 0;
    TickCounter m_ticks;
};
