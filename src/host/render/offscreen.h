#pragma once
// A GL 3.3 core context with no display: SDL's offscreen video driver over Mesa's EGL. For
// tests, benchmarks and screenshots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorla::render {

class OffscreenContext {
public:
    enum class Api { Desktop33, Es30 };
    // Null, with the reason in `error`, when no context can be made on this machine. The
    // new context is current.
    static std::unique_ptr<OffscreenContext> Create(std::string* error = nullptr,
                                                    Api api = Api::Desktop33);
    void MakeCurrent();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

private:
    OffscreenContext() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
};

// A colour and depth target of a fixed size that a frame can be drawn into and read back.
class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t Framebuffer() const { return fbo_; }
    // RGBA, top row first.
    std::vector<uint8_t> ReadPixels() const;

private:
    int width_;
    int height_;
    uint32_t fbo_ = 0;
    uint32_t color_ = 0;
    uint32_t depth_ = 0;
};

// Writes RGBA pixels (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace vorla::render
