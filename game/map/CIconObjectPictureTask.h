// An icon-only thumbnail of a game object (an ad, a building, an interview), made where game
// objects may be made: at once when nothing draws on another thread, else by this task on the
// device thread (the model cache is the render thread's while it runs).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/render/CDrawManagerTask.h"

class CIconObjectPictureTask : public CDrawManagerTask {
public:
    struct Request {
        int32_t kind = 0;            // the icon kind whose thumbnail it is
        int32_t view = 0;            // the picture type of the object view
        std::string model;           // the model's path
        std::array<float, 4> colour{1, 1, 1, 1};
        std::string decal;           // texture file on slot 2, empty for none
        std::string name;            // the picture's unique name
        std::string path;            // the thumbnail file
    };

    static constexpr int32_t kSize = 128;   // square pixels

    // Makes the picture now or queues the task that makes it; 0 when it was made or queued.
    static int32_t Queue(const Request& request);
    // The picture itself: a temporary scene with the object, drawn and saved by the picture
    // tasks, the scene kept until they are done. 0 when the drawing was queued.
    static int32_t Make(const Request& request);

    explicit CIconObjectPictureTask(Request request) : m_request(std::move(request)) {}
    const char* GetName() override { return "IconObjectPictureTask"; }
    void Execute() override;

private:
    Request m_request;
};
