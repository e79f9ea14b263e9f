#pragma once
// Draws a laid-out widget tree into an ImGui draw list: panels, sprites, fills, text with
// its outline, the looks of pressed, hovered, focused and disabled buttons. Turned widgets
// are drawn upright and their vertices turned after, so text turns with a wheel.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/widgets/imgui_canvas.h"
#include "host/widgets/sprites.h"
#include "host/widgets/widget_tree.h"

struct ImDrawList;
struct ImFont;

namespace vorla {

// A label's text broken into lines for its rect: at line breaks, and at the rect's width when
// wrapping; with best fit the size shrinks until the block fits. At most kMaxLines lines; the
// rest is not drawn.
struct TextBlock {
    static constexpr int kMaxLines = 16;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    Line lines[kMaxLines];
    int count = 0;
    float sizePx = 0;
    float height = 0;
};
void LayoutText(ImFont* font, float sizePx, std::string_view text, Vec2 area, bool wrap,
                bool bestFit, TextBlock& out);

class WidgetPainter {
public:
    void Paint(const WidgetTree& tree, ImDrawList& dl, const FontFaces& faces);

    // A sprite that is a picture in a GL texture (a skin's portrait rendered from its model),
    // drawn instead of any drawn sprite of that name. A null texture removes it.
    // The font atlas was rebuilt: icons drawn before sampled the old one.
    void ForgetIcons() { icons_.Forget(); }

    void SetTextureSprite(const std::string& name, void* texture, Vec2 uvMin = {0, 0},
                          Vec2 uvMax = {1, 1});

private:
    struct NodeState {
        bool disabled = false;
        float sink = 0;  // pixels a pressed button's contents move down
    };
    struct TextureSprite {
        std::string name;
        void* texture;
        Vec2 uvMin, uvMax;
    };
    const TextureSprite* FindTexture(const std::string& name) const;
    void PaintSkeleton(ImDrawList& dl, const SkeletonView& view, const Box& box);

    IconCache icons_;
    std::vector<NodeState> states_;
    TextBlock block_;
    std::vector<TextureSprite> textures_;
    std::vector<BoneTransform> pose_;
};

// Text with the game's chunky outline and a drop shadow; `outlinePx` 0 draws it plain.
void DrawOutlinedText(ImDrawList& dl, ImFont* font, float sizePx, Vec2 at, uint32_t color,
                      uint32_t outline, float outlinePx, const char* begin, const char* end);

}  // namespace vorla
