// The game's icon: the seeker's face on a sky tile, drawn as shapes at every size the desktop
// asks for. Each size is drawn afresh rather than scaled, so the small ones keep their edges;
// below 32 px the teeth and glints go, as they would only blur the eyes.
//
//   vorla_icon OUT_DIR SIZE...   writes OUT_DIR/SIZE/org.vorla.game.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgba {
    float r, g, b, a;
};

constexpr Rgba Hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            a};
}

// The seeker's own colours, from its model, and the sky of the maps.
constexpr Rgba kSkyTop = Hex(0x8fdcff);
constexpr Rgba kSkyBottom = Hex(0x3d9be9);
constexpr Rgba kTileEdge = Hex(0x1f5fa8);
constexpr Rgba kCone = Hex(0xfffbd8, 0.5f);
constexpr Rgba kBody = Hex(0x5a3fae);
constexpr Rgba kBodyLight = Hex(0x7a5fd0);
constexpr Rgba kInk = Hex(0x24164f);
constexpr Rgba kHorn = Hex(0xf4ead2);
constexpr Rgba kEye = Hex(0xffd43b);
constexpr Rgba kPupil = Hex(0x1b1030);
constexpr Rgba kWhite = Hex(0xffffff);

// Signed distances in tile units (0..1, y down); negative inside.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx;
    const float dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::abs(x - cx) - hx + r;
    const float qy = std::abs(y - cy) - hy + r;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A triangle, either winding: inside when on the inner side of all three edges.
float Triangle(float x, float y, const float (&p)[6]) {
    auto edges = [&p](float px, float py, float side) {
        float d = -1e9f;
        for (int i = 0; i < 3; ++i) {
            const float ax = p[i * 2], ay = p[i * 2 + 1];
            const float bx = p[(i * 2 + 2) % 6], by = p[(i * 2 + 3) % 6];
            const float ex = bx - ax, ey = by - ay;
            d = std::max(d, side * ((px - ax) * ey - (py - ay) * ex) / std::hypot(ex, ey));
        }
        return d;
    };
    const float cx = (p[0] + p[2] + p[4]) / 3, cy = (p[1] + p[3] + p[5]) / 3;
    return edges(x, y, edges(cx, cy, 1) < 0 ? 1.0f : -1.0f);
}

class Painter {
public:
    explicit Painter(int size) : size_(size), colour_(static_cast<size_t>(size) * size * 4, 0) {}

    // Paints every pixel with the shape's colour at its covered share, 8 x 8 samples each.
    template <class Inside, class Shade>
    void Fill(Inside inside, Shade shade) {
        constexpr int kSamples = 8;
        for (int py = 0; py < size_; ++py) {
            for (int px = 0; px < size_; ++px) {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const float x = (px + (sx + 0.5f) / kSamples) / size_;
                        const float y = (py + (sy + 0.5f) / kSamples) / size_;
                        if (inside(x, y)) ++covered;
                    }
                }
                if (covered == 0) continue;
                const float x = (px + 0.5f) / size_;
                const float y = (py + 0.5f) / size_;
                const Rgba c = shade(x, y);
                Over(px, py, c, c.a * static_cast<float>(covered) / (kSamples * kSamples));
            }
        }
    }

    template <class Inside>
    void Fill(Inside inside, Rgba c) {
        Fill(inside, [c](float, float) { return c; });
    }

    bool Write(const std::string& file) const {
        std::vector<uint8_t> out(colour_.size());
        for (size_t i = 0; i < colour_.size(); i += 4) {
            const float a = colour_[i + 3];
            for (int k = 0; k < 3; ++k) {
                const float straight = a > 0 ? colour_[i + k] / a : 0;
                out[i + k] =
                    static_cast<uint8_t>(std::lround(std::clamp(straight, 0.f, 1.f) * 255));
            }
            out[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
        }
        return stbi_write_png(file.c_str(), size_, size_, 4, out.data(), size_ * 4) != 0;
    }

private:
    // Premultiplied "over".
    void Over(int px, int py, Rgba c, float alpha) {
        float* d = &colour_[(static_cast<size_t>(py) * size_ + px) * 4];
        const float keep = 1 - alpha;
        d[0] = c.r * alpha + d[0] * keep;
        d[1] = c.g * alpha + d[1] * keep;
        d[2] = c.b * alpha + d[2] * keep;
        d[3] = alpha + d[3] * keep;
    }

    int size_;
    std::vector<float> colour_;
};

Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

void DrawIcon(Painter& p, int size) {
    const bool detailed = size >= 32;
    // Small icons get a thicker ink line so the face keeps its edge at one pixel.
    const float ink = detailed ? 0.028f : 0.05f;

    // The tile, its edge a shade darker.
    p.Fill([](float x, float y) { return RoundedBox(x, y, 0.5f, 0.5f, 0.47f, 0.47f, 0.2f) < 0; },
           kTileEdge);
    p.Fill([](float x, float y) { return RoundedBox(x, y, 0.5f, 0.5f, 0.44f, 0.44f, 0.18f) < 0; },
           [](float, float y) { return Mix(kSkyTop, kSkyBottom, (y - 0.06f) / 0.88f); });

    // The vision cone fanning up from the face, cut by the tile.
    if (detailed) {
        p.Fill(
            [](float x, float y) {
                if (RoundedBox(x, y, 0.5f, 0.5f, 0.44f, 0.44f, 0.18f) >= 0) return false;
                const float dx = x - 0.5f;
                const float dy = 0.6f - y;
                const float angle = std::atan2(std::abs(dx), dy);
                return dy > 0 && angle < 0.62f;
            },
            kCone);
    }

    // Horns, inked, then the head over their roots.
    const float left[6] = {0.26f, 0.46f, 0.2f, 0.17f, 0.4f, 0.36f};
    const float right[6] = {0.74f, 0.46f, 0.6f, 0.36f, 0.8f, 0.17f};
    for (const auto* horn : {&left, &right}) {
        p.Fill([&](float x, float y) { return Triangle(x, y, *horn) < ink; }, kInk);
        p.Fill([&](float x, float y) { return Triangle(x, y, *horn) < 0; }, kHorn);
    }
    auto head = [](float x, float y) { return Ellipse(x, y, 0.5f, 0.6f, 0.32f, 0.28f); };
    p.Fill([&](float x, float y) { return head(x, y) < ink; }, kInk);
    p.Fill([&](float x, float y) { return head(x, y) < 0; },
           [](float x, float y) {
               // Lit from the upper left, as the game's toon light falls.
               const float d = std::hypot(x - 0.4f, y - 0.42f);
               return Mix(kBodyLight, kBody, (d - 0.05f) / 0.3f);
           });

    // The eyes: yellow, round pupils looking a little to the side, a glint each.
    const float eyeX[2] = {0.38f, 0.62f};
    for (float ex : eyeX) {
        const float rx = detailed ? 0.095f : 0.11f;
        const float ry = detailed ? 0.1f : 0.115f;
        // Ringed eyes would turn to mud at a few pixels; bare yellow reads better there.
        if (detailed) {
            p.Fill([&](float x, float y) { return Ellipse(x, y, ex, 0.56f, rx, ry) < ink * 0.7f; },
                   kInk);
        }
        p.Fill([&](float x, float y) { return Ellipse(x, y, ex, 0.56f, rx, ry) < 0; }, kEye);
        const float pr = detailed ? 0.042f : 0.045f;
        p.Fill(
            [&](float x, float y) { return Ellipse(x, y, ex + 0.018f, 0.57f, pr, pr * 1.2f) < 0; },
            kPupil);
        if (detailed) {
            p.Fill([&](float x,
                       float y) { return Ellipse(x, y, ex + 0.002f, 0.535f, 0.016f, 0.016f) < 0; },
                   kWhite);
        }
    }

    // A wide grin; the fangs only where there are pixels for them.
    auto mouth = [](float x, float y) {
        return y > 0.7f && Ellipse(x, y, 0.5f, 0.7f, 0.14f, 0.085f) < 0;
    };
    p.Fill(mouth, kPupil);
    if (detailed) {
        const float fangL[6] = {0.41f, 0.7f, 0.435f, 0.755f, 0.46f, 0.7f};
        const float fangR[6] = {0.54f, 0.7f, 0.565f, 0.755f, 0.59f, 0.7f};
        for (const auto* fang : {&fangL, &fangR}) {
            p.Fill([&](float x, float y) { return Triangle(x, y, *fang) < 0; }, kWhite);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vorla_icon OUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "vorla_icon: expected a size from 8 to 1024, got \"%s\"\n",
                         argv[i]);
            return 2;
        }
        Painter painter(size);
        DrawIcon(painter, size);
        const std::filesystem::path dir = out / std::to_string(size);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string file = (dir / "org.vorla.game.png").string();
        if (ec || !painter.Write(file)) {
            std::fprintf(stderr, "vorla_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
