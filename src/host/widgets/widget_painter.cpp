#include "host/widgets/widget_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "host/widgets/sprites.h"

namespace vorla {

namespace {

constexpr float kPi = 3.14159265358979f;

ImU32 ToU32(const Color& c) {
    return IM_COL32(static_cast<int>(255 * Clamp01(c.r)), static_cast<int>(255 * Clamp01(c.g)),
                    static_cast<int>(255 * Clamp01(c.b)), static_cast<int>(255 * Clamp01(c.a)));
}

Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A disabled button keeps its hue faintly so the player still sees what it is.
Color Greyed(Color c) {
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {grey * 0.8f + c.r * 0.2f, grey * 0.8f + c.g * 0.2f, grey * 0.8f + c.b * 0.2f, c.a};
}

// A clockwise sweep from twelve o'clock, as fans of at most a quarter turn each so that
// every piece is convex.
void Pie(ImDrawList& dl, Vec2 c, float r, float amount, ImU32 col) {
    const float total = 2 * kPi * Clamp01(amount);
    const int segments = std::max(2, static_cast<int>(std::ceil(48 * amount)));
    const float step = total / segments;
    int done = 0;
    while (done < segments) {
        const int n = std::min(12, segments - done);
        dl.PathLineTo({c.x, c.y});
        for (int i = 0; i <= n; ++i) {
            const float a = -kPi / 2 + (done + i) * step;
            dl.PathLineTo({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        }
        dl.PathFillConvex(col);
        done += n;
    }
}

// Stretches vertices from `from` on about a point along the axes of the screen.
void ScaleVertices(ImDrawList& dl, int from, Vec2 about, Vec2 k) {
    for (int i = from; i < dl.VtxBuffer.Size; ++i) {
        ImVec2& p = dl.VtxBuffer[i].pos;
        p = {about.x + (p.x - about.x) * k.x, about.y + (p.y - about.y) * k.y};
    }
}

void TurnVertices(ImDrawList& dl, int from, Vec2 about, float deg) {
    const float r = deg * kPi / 180;
    const float c = std::cos(r), s = std::sin(r);
    for (int i = from; i < dl.VtxBuffer.Size; ++i) {
        ImVec2& p = dl.VtxBuffer[i].pos;
        const float x = p.x - about.x, y = p.y - about.y;
        p = {about.x + c * x - s * y, about.y + s * x + c * y};
    }
}

}  // namespace

namespace {

void BreakLines(ImFont* font, float px, std::string_view text, float width, bool wrap,
                TextBlock& out) {
    out.count = 0;
    out.sizePx = px;
    const float scale = px / font->FontSize;
    size_t from = 0;
    while (out.count < TextBlock::kMaxLines) {
        const size_t brk = text.find('\n', from);
        const std::string_view para =
            text.substr(from, brk == std::string_view::npos ? std::string_view::npos : brk - from);
        const char* s = para.data();
        const char* paraEnd = s + para.size();
        do {
            const char* lineEnd = paraEnd;
            if (wrap && width > 0) {
                lineEnd = font->CalcWordWrapPositionA(scale, s, paraEnd, width);
                if (lineEnd == s && s < paraEnd) ++lineEnd;  // a word wider than the rect
            }
            const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0, s, lineEnd);
            out.lines[out.count++] = {s, lineEnd, size.x};
            s = lineEnd;
            while (s < paraEnd && *s == ' ')
                ++s;
        } while (s < paraEnd && out.count < TextBlock::kMaxLines);
        if (brk == std::string_view::npos) break;
        from = brk + 1;
    }
    out.height = out.count * px;
}

}  // namespace

void LayoutText(ImFont* font, float sizePx, std::string_view text, Vec2 area, bool wrap,
                bool bestFit, TextBlock& out) {
    BreakLines(font, sizePx, text, area.x, wrap, out);
    if (!bestFit) return;
    // Shrink in steps until it fits, down to a third of the size: below that nobody reads it.
    float px = sizePx;
    for (int step = 0; step < 12; ++step) {
        float widest = 0;
        for (int i = 0; i < out.count; ++i)
            widest = std::max(widest, out.lines[i].width);
        if (widest <= area.x + 0.5f && out.height <= area.y + 0.5f) return;
        if (px <= sizePx / 3) return;
        px = std::max(sizePx / 3, px * (wrap ? 0.9f : std::min(0.95f, area.x / widest)));
        BreakLines(font, px, text, area.x, wrap, out);
    }
}

void DrawOutlinedText(ImDrawList& dl, ImFont* font, float sizePx, Vec2 at, uint32_t color,
                      uint32_t outline, float outlinePx, const char* begin, const char* end) {
    const ImVec2 pos{std::round(at.x), std::round(at.y)};
    if (outlinePx > 0) {
        // A shadow below, then a ring of copies: 8 are enough for thin borders, thicker ones
        // need 16 so the corners stay round.
        const int copies = outlinePx < 2.5f ? 8 : 16;
        dl.AddText(font, sizePx, {pos.x, pos.y + outlinePx * 1.2f}, outline, begin, end);
        for (int i = 0; i < copies; ++i) {
            const float a = 2 * kPi * i / copies;
            dl.AddText(font, sizePx,
                       {pos.x + std::cos(a) * outlinePx, pos.y + std::sin(a) * outlinePx}, outline,
                       begin, end);
        }
    }
    dl.AddText(font, sizePx, pos, color, begin, end);
}

void WidgetPainter::SetTextureSprite(const std::string& name, void* texture, Vec2 uvMin,
                                     Vec2 uvMax) {
    std::erase_if(textures_, [&](const TextureSprite& t) { return t.name == name; });
    if (texture != nullptr) textures_.push_back({name, texture, uvMin, uvMax});
}

const WidgetPainter::TextureSprite* WidgetPainter::FindTexture(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& t : textures_) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

// Each bone's sprite drawn upright at its rest size with the bone's origin at its pivot, then
// stretched and turned about that origin, so drawn icons squash and spin like any picture.
// The design box is fitted into the rect and centred; the view is never greyed with a
// disabled button, since an opened box is a finished thing, not an unavailable one.
void WidgetPainter::PaintSkeleton(ImDrawList& dl, const SkeletonView& view, const Box& box) {
    const SkeletonData* data = view.Data();
    if (data == nullptr) return;
    view.Pose(pose_);
    const Vec2 area = box.Size();
    const float k = std::min(area.x / data->size.x, area.y / data->size.y);
    if (!(k > 0)) return;
    const Vec2 origin = box.Center();
    for (size_t i = 0; i < data->bones.size() && i < pose_.size(); ++i) {
        const SkeletonBone& bone = data->bones[i];
        const BoneTransform& t = pose_[i];
        if (bone.sprite.empty()) continue;
        Color tint = bone.color;
        tint.a *= Clamp01(t.alpha);
        if (tint.a < 0.004f || t.scale.x == 0 || t.scale.y == 0) continue;
        const Vec2 at = origin + t.position * k;
        const Vec2 size = bone.size * k;
        const Vec2 min{at.x - size.x * bone.pivot.x, at.y - size.y * bone.pivot.y};
        const int first = dl.VtxBuffer.Size;
        SpriteLook look{tint, false, k, 0};
        if (!DrawSprite(dl, bone.sprite, Box{min, min + size}, look)) continue;
        ScaleVertices(dl, first, at, t.scale);
        if (t.rotation != 0) TurnVertices(dl, first, at, t.rotation);
    }
}

void WidgetPainter::Paint(const WidgetTree& tree, ImDrawList& dl, const FontFaces& faces) {
    const auto& nodes = tree.Nodes();
    states_.resize(nodes.size());
    const float unit = tree.GetCanvas().scale;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const WidgetNode& n = nodes[i];
        NodeState st = n.parent >= 0 ? states_[static_cast<size_t>(n.parent)] : NodeState{};
        const bool isButton = n.button != nullptr;
        if (isButton && !n.button->interactable) st.disabled = true;
        if (!n.Visible()) {
            states_[i] = st;
            continue;
        }
        dl.PushClipRect({n.clip.min.x, n.clip.min.y}, {n.clip.max.x, n.clip.max.y}, false);
        const int firstVertex = dl.VtxBuffer.Size;

        // The widget upright at its pixel size; turned afterwards about its pivot.
        const float s = n.place.scale;
        const Vec2 pivotLocal = n.pivot;
        const Vec2 pivot = n.place.Apply(pivotLocal) + Vec2{0, st.sink};
        Box box{pivot + (n.local.min - pivotLocal) * s, pivot + (n.local.max - pivotLocal) * s};

        const bool pressed = isButton && n.button->pressed && !st.disabled;
        if (n.image != nullptr) {
            Color tint = n.image->color;
            if (st.disabled) tint = Greyed(tint);
            if (pressed && n.image->sprite != "button") tint = Shade(tint, 0.85f);
            if (isButton && n.button->hovered && !pressed && !st.disabled)
                tint = Shade(tint, 1.08f);
            SpriteLook look{tint, pressed, s, n.image->rounding};
            Box drawn = box;
            if (pressed && n.image->sprite != "button") {
                // Icons and panels have no lip to sink onto; they give a little instead.
                const Vec2 c = box.Center(), half = box.Size() * (0.5f * 0.92f);
                drawn = {c - half, c + half};
            }
            const float fill = n.image->VisibleFill();
            const FillMethod method = n.image->fillMethod;
            if (fill > 0) {
                bool clipped = false;
                if (method == FillMethod::Horizontal && fill < 1) {
                    dl.PushClipRect({drawn.min.x, drawn.min.y},
                                    {drawn.min.x + drawn.Size().x * fill, drawn.max.y}, true);
                    clipped = true;
                } else if (method == FillMethod::Vertical && fill < 1) {
                    dl.PushClipRect({drawn.min.x, drawn.max.y - drawn.Size().y * fill},
                                    {drawn.max.x, drawn.max.y}, true);
                    clipped = true;
                }
                if (method == FillMethod::Radial && fill < 1) {
                    const bool round = n.image->sprite == "circle";
                    const float r = round ? 0.5f * std::min(drawn.Size().x, drawn.Size().y)
                                          : 0.5f * drawn.Size().Magnitude();
                    if (!round)
                        dl.PushClipRect({drawn.min.x, drawn.min.y}, {drawn.max.x, drawn.max.y},
                                        true);
                    Pie(dl, drawn.Center(), r, fill, ToU32(tint));
                    if (!round) dl.PopClipRect();
                } else if (const TextureSprite* t = FindTexture(n.image->sprite)) {
                    // Pictures are square and keep their shape in any rect, as icons do.
                    const Vec2 c = drawn.Center();
                    const float half = 0.5f * std::min(drawn.Size().x, drawn.Size().y);
                    const Box fit{c - Vec2{half, half}, c + Vec2{half, half}};
                    dl.AddImage(t->texture, {fit.min.x, fit.min.y}, {fit.max.x, fit.max.y},
                                {t->uvMin.x, t->uvMin.y}, {t->uvMax.x, t->uvMax.y}, ToU32(tint));
                } else if (n.image->sprite.empty() ||
                           (!icons_.Draw(dl, n.image->sprite, drawn, tint) &&
                            !DrawSprite(dl, n.image->sprite, drawn, look))) {
                    DrawPanel(dl, drawn, tint, n.image->rounding * s);
                }
                if (clipped) dl.PopClipRect();
            }
        }
        if (n.skeleton != nullptr) {
            // A pressed view gives a little, like a pressed icon.
            Box at = box;
            if (pressed) {
                const Vec2 c = box.Center(), half = box.Size() * (0.5f * 0.92f);
                at = {c - half, c + half};
            }
            PaintSkeleton(dl, *n.skeleton, at);
        }
        // Text on a chunky button sits on its face, which stands on the lip and sinks with a
        // press; so do the button's children.
        Box content = box;
        if (n.image != nullptr && n.image->sprite == "button") {
            const float lip = ButtonLip(box, s);
            content.max.y -= lip;
            if (pressed) {
                content.min.y += lip;
                content.max.y += lip;
                st.sink += lip;
            }
        }
        if (isButton && n.button->focused && !st.disabled) {
            // A gold ring a little off the button with a dark rim, so it reads on the light
            // cards as well as over the 3D scene.
            const float w = std::max(3.0f, 7 * unit);
            const float gap = std::max(2.0f, 4 * unit);
            const float out = gap + w * 0.5f;
            const ImVec2 a{box.min.x - out, box.min.y - out};
            const ImVec2 b{box.max.x + out, box.max.y + out};
            dl.AddRect(a, b, IM_COL32(60, 30, 90, 230), 26 * s, 0, w + std::max(2.0f, 3 * unit));
            dl.AddRect(a, b, IM_COL32(255, 200, 40, 255), 26 * s, 0, w);
        }
        if (n.label != nullptr && !n.label->text.empty() && faces.Get(n.label->font) != nullptr) {
            const Label& l = *n.label;
            ImFont* font = faces.Get(l.font);
            const float px = l.fontSize * s;
            // The outline reaches beyond the glyphs, so fitting leaves room for it.
            const float outline = l.outlineWidth * s;
            const Vec2 area = content.Size() - Vec2{2 * outline, 2 * outline};
            LayoutText(font, px, l.text, area, l.wrap, l.bestFit, block_);
            const float top = content.min.y + (content.Size().y - block_.height) * l.alignment.y;
            const Color c = st.disabled ? Greyed(l.color) : l.color;
            const float shrink = block_.sizePx / px;
            for (int k = 0; k < block_.count; ++k) {
                const TextBlock::Line& line = block_.lines[k];
                const Vec2 at{content.min.x + (content.Size().x - line.width) * l.alignment.x,
                              top + k * block_.sizePx};
                DrawOutlinedText(dl, font, block_.sizePx, at, ToU32(c), ToU32(l.outlineColor),
                                 outline * shrink, line.begin, line.end);
            }
        }
        if (n.input != nullptr && faces.medium != nullptr) {
            const TextInput& t = *n.input;
            ImFont* font = faces.Get("Medium");
            const float px = t.fontSize * s;
            const bool empty = t.text.empty();
            const std::string& shown = empty ? t.placeholder : t.text;
            const ImVec2 size =
                font->CalcTextSizeA(px, FLT_MAX, 0, shown.data(), shown.data() + shown.size());
            const Vec2 at{content.min.x + 14 * s, content.min.y + (content.Size().y - px) * 0.5f};
            Color c = t.color;
            if (empty) c.a *= 0.45f;
            dl.AddText(font, px, {std::round(at.x), std::round(at.y)}, ToU32(c), shown.data(),
                       shown.data() + shown.size());
            if (t.editing) {
                const float x = at.x + (empty ? 0 : size.x) + 2 * s;
                dl.AddRectFilled({x, at.y}, {x + std::max(2.0f, 3 * s), at.y + px}, ToU32(t.color));
            }
        }
        if (n.place.Turned()) TurnVertices(dl, firstVertex, pivot, n.place.angleDeg);
        dl.PopClipRect();
        states_[i] = st;
    }
}

}  // namespace vorla
