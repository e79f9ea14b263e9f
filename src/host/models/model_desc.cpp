/*
 * Turns the JSON text of a model into a ModelDesc, refusing it at the first check that fails.
 * ParseModelDesc reads the bones before the parts, because a parent or a part's bone is looked up
 * by name among the bones already stored. Each shape goes through ReadShape, which ends by having
 * Bound work out its thickness and model-space box from the finished fields. Mirrored bones, parts
 * and shapes are written out as entries of their own, so the result holds both sides in full. One
 * Reader goes along the whole way and carries the error back.
 */
#include "host/models/model_desc.h"

#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

namespace vorla::models {
namespace {

using nlohmann::json;

// Positions past this are a typo, and would ask the mesher for an enormous grid.
constexpr float kMaxCoordinate = 50;

// Each check takes one JSON value and gives false once it has reported a fault, so callers chain
// checks with || and stop at the first that fails.
struct Reader : FirstContentError {
    // Refusing unknown keys makes a misspelt optional key an error; otherwise its default would be
    // used without a word.
    bool Keys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
        if (!j.is_object()) return Fail(where, "expected an object");
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : keys)
                known = known || key == k;
            if (!known) return Fail(where, "unknown key \"" + key + "\"");
        }
        return true;
    }

    bool Number(const json& j, const std::string& where, float lo, float hi, float& out) {
        if (!j.is_number()) return Fail(where, "expected a number");
        double v = j.get<double>();
        // A NaN compares false against both ends, so only isfinite keeps it out. Both ends of the
        // range are allowed.
        if (!std::isfinite(v) || v < lo || v > hi) {
            return Fail(where, "must be from " + Text(lo) + " to " + Text(hi));
        }
        out = static_cast<float>(v);
        return true;
    }

    bool Positive(const json& j, const std::string& where, float& out) {
        if (!Number(j, where, 0, kMaxCoordinate, out)) return false;
        // Number lets its lower end through, so zero is turned away here. By then `out` already
        // holds it.
        if (out <= 0) return Fail(where, "must be above 0");
        return true;
    }

    bool Vector(const json& j, const std::string& where, Vec3& out, float limit = kMaxCoordinate) {
        if (!j.is_array() || j.size() != 3) return Fail(where, "expected [x, y, z]");
        // Gathered in a local array first, so `out` stays as it was unless all three numbers pass.
        float v[3];
        for (int i = 0; i < 3; ++i) {
            if (!Number(j[i], where, -limit, limit, v[i])) return false;
        }
        out = {v[0], v[1], v[2]};
        return true;
    }

    // With `radial`, x is a distance from an axis and may not be negative. Points are appended to
    // `out` and the area is taken over all of it, so the caller passes an empty list.
    bool Points(const json& j, const std::string& where, bool radial, std::vector<Vec2>& out) {
        if (!j.is_array() || j.size() < 3) return Fail(where, "expected at least 3 points");
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string w = where + "[" + std::to_string(i) + "]";
            if (!j[i].is_array() || j[i].size() != 2) return Fail(w, "expected [x, y]");
            Vec2 p;
            if (!Number(j[i][0], w, radial ? 0 : -kMaxCoordinate, kMaxCoordinate, p.x) ||
                !Number(j[i][1], w, -kMaxCoordinate, kMaxCoordinate, p.y)) {
                return false;
            }
            out.push_back(p);
        }
        // The shoelace sum, with k starting at the last point to close the loop. It gives twice
        // the signed area: 2 for a unit square, negative for the other winding, 0 for points on
        // one line. Either winding is accepted.
        float area = 0;
        for (size_t i = 0, k = out.size() - 1; i < out.size(); k = i, ++i) {
            area += out[k].x * out[i].y - out[i].x * out[k].y;
        }
        if (std::fabs(area) < 1e-8f) return Fail(where, "the points enclose no area");
        return true;
    }

    bool Colour(const json& j, const std::string& where, Color& out) {
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            if (s.size() == 7 && s[0] == '#') {
                int v[6];
                bool ok = true;
                // After the first bad digit the && skips the rest and leaves them unset in v,
                // which is why v is read only when ok holds.
                for (int i = 0; i < 6; ++i)
                    ok = ok && (v[i] = hex(s[1 + i])) >= 0;
                if (ok) {
                    // Two digits make one channel from 0 to 255: "#ff8000" gives 1, 128 / 255 =
                    // 0.502 and 0. Alpha is not part of the notation and is set to 1.
                    out = {(v[0] * 16 + v[1]) / 255.0f, (v[2] * 16 + v[3]) / 255.0f,
                           (v[4] * 16 + v[5]) / 255.0f, 1};
                    return true;
                }
            }
        }
        return Fail(where, "expected a colour \"#rrggbb\"");
    }

    bool Flag(const json& j, const std::string& where, bool& out) {
        if (!j.is_boolean()) return Fail(where, "expected true or false");
        out = j.get<bool>();
        return true;
    }

    bool Name(const json& j, const std::string& where, std::string& out) {
        if (!j.is_string() || j.get<std::string>().empty()) return Fail(where, "expected a name");
        out = j.get<std::string>();
        return true;
    }

    static std::string Text(float v) {
        // to_string writes six decimals, so 0.2 arrives as "0.200000" and leaves as "0.2". For 50
        // the zeros go only as far as the point, giving "50.", and the next line drops the point.
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};

// The name must be longer than the tail, so a bone called just ".L" does not count and a twin
// always has something before its ".R".
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Cuts the last two characters unseen, so the caller must have checked for ".L" first: "hand.L"
// becomes "hand.R".
std::string Twin(const std::string& name) {
    return name.substr(0, name.size() - 2) + ".R";
}

Vec3 FlipX(Vec3 v) {
    return {-v.x, v.y, v.z};
}

// Twice the area over the perimeter: the width of a thin strip, the diameter of a disc.
float PolygonThickness(const std::vector<Vec2>& v) {
    float area = 0, perimeter = 0;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        area += v[j].x * v[i].y - v[i].x * v[j].y;
        perimeter += (v[i] - v[j]).Magnitude();
    }
    // `area` still holds twice the signed area here, hence the half and the fabs. A strip of 10 by
    // 0.2 has area 2 and perimeter 20.4, which gives 0.196; a unit square gives 0.5. Points that
    // all coincide have no perimeter and give 0.
    return perimeter > 0 ? 2 * std::fabs(area * 0.5f) / perimeter : 0;
}

float Thickness(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return 2 * s.radius;
        case ShapeKind::Ellipsoid:
            // An ellipsoid's size holds radii and is doubled, whereas a box's size holds whole
            // sides and is taken as it is.
            return 2 * std::min({s.size.x, s.size.y, s.size.z});
        // A tapered capsule may end in a point (a claw, a horn) that no grid resolves.
        case ShapeKind::Capsule:
            return 2 * std::max(s.radius, s.radius2);
        case ShapeKind::Box:
            return std::min({s.size.x, s.size.y, s.size.z});
        case ShapeKind::Torus:
            return 2 * s.radius2;
        case ShapeKind::Lathe:
            // Rounding grows a lathe or an extrusion outwards on both sides, so it counts twice. A
            // box keeps its rounding inside its size and adds nothing.
            return PolygonThickness(s.outline) + 2 * s.round;
        case ShapeKind::Extrude:
            return std::min(PolygonThickness(s.outline), s.depth) + 2 * s.round;
    }
    return 0;
}

// The axis-aligned box around a shape, from its local extent turned into model space.
void Bound(Shape& s) {
    s.thin = Thickness(s);
    Vec3 ext;
    switch (s.kind) {
        case ShapeKind::Sphere:
            ext = {s.radius, s.radius, s.radius};
            break;
        case ShapeKind::Ellipsoid:
            ext = s.size;
            break;
        case ShapeKind::Box:
            ext = s.size * 0.5f;
            break;
        case ShapeKind::Torus:
            // The ring lies flat around the local y axis. Radius 1 with a tube radius of 0.25
            // reaches 1.25 along x and z but only 0.25 along y.
            ext = {s.radius + s.radius2, s.radius2, s.radius + s.radius2};
            break;
        case ShapeKind::Lathe: {
            // Turning the profile about y sweeps its largest x through both x and z. Points has
            // already refused a negative x, so only y needs the fabs. The box is centred on the
            // shape's origin, so a lopsided profile gets one larger than it fills.
            float r = 0, y = 0;
            for (Vec2 p : s.outline) {
                r = std::max(r, p.x);
                y = std::max(y, std::fabs(p.y));
            }
            ext = {r + s.round, y + s.round, r + s.round};
            break;
        }
        case ShapeKind::Extrude: {
            float x = 0, y = 0;
            for (Vec2 p : s.outline) {
                x = std::max(x, std::fabs(p.x));
                y = std::max(y, std::fabs(p.y));
            }
            ext = {x + s.round, y + s.round, s.depth * 0.5f + s.round};
            break;
        }
        case ShapeKind::Capsule: {
            // A capsule's ends are given in model space, so its box needs no turn and is finished
            // here. The larger radius is used at both ends, which leaves some slack around the
            // thinner one.
            const float r = std::max(s.radius, s.radius2);
            s.lo = {std::min(s.from.x, s.to.x) - r, std::min(s.from.y, s.to.y) - r,
                    std::min(s.from.z, s.to.z) - r};
            s.hi = {std::max(s.from.x, s.to.x) + r, std::max(s.from.y, s.to.y) + r,
                    std::max(s.from.z, s.to.z) + r};
            return;
        }
    }
    // A turned box's corners, back in model space.
    const Quat toModel = Quat::Inverse(s.toLocal);
    s.lo = {1e9f, 1e9f, 1e9f};
    s.hi = {-1e9f, -1e9f, -1e9f};
    for (int c = 0; c < 8; ++c) {
        // The three low bits of c choose the signs: c = 5 is binary 101 and gives +x, -y, +z.
        Vec3 corner{c & 1 ? ext.x : -ext.x, c & 2 ? ext.y : -ext.y, c & 4 ? ext.z : -ext.z};
        // The flip belongs to the shape's local frame, so it comes before the turn; the mirrored
        // turn in toLocal counts on that order.
        if (s.flipX) corner.x = -corner.x;
        Vec3 p = s.at + (s.rotated ? toModel * corner : corner);
        s.lo = {std::min(s.lo.x, p.x), std::min(s.lo.y, p.y), std::min(s.lo.z, p.z)};
        s.hi = {std::max(s.hi.x, p.x), std::max(s.hi.y, p.y), std::max(s.hi.z, p.z)};
    }
}

// The same shape seen in a mirror at x = 0. A turn conjugated by the mirror is again a turn,
// (x, -y, -z, w); the shape's own geometry is mirrored through its local point.
Shape Mirrored(const Shape& s) {
    Shape m = s;
    m.at = FlipX(s.at);
    m.from = FlipX(s.from);
    m.to = FlipX(s.to);
    m.toLocal = {s.toLocal.x, -s.toLocal.y, -s.toLocal.z, s.toLocal.w};
    // Toggled and not set to true, so that mirroring twice gives the first shape back. That
    // happens when a shape with its own "mirror" sits in a part on a mirrored bone.
    m.flipX = !s.flipX;
    // The copied box still lies on the old side of x = 0, so it has to be worked out again.
    Bound(m);
    return m;
}

// Expects a freshly made `s`: optional keys that are absent leave its defaults standing, and
// outline points are appended. The type is read first because it decides which other keys are
// allowed.
bool ReadShape(Reader& r, const json& j, const std::string& w, Color partColour, Shape& s) {
    if (!j.is_object()) return r.Fail(w, "expected an object");
    if (!j.contains("type") || !j["type"].is_string()) return r.Fail(w, "missing \"type\"");
    const std::string type = j["type"].get<std::string>();
    struct Kind {
        const char* name;
        ShapeKind kind;
        std::initializer_list<const char*> keys;
    };
    // One row per shape with the keys special to it. A new shape also needs a case in Thickness,
    // in Bound and in the switch below, and its name in the error text.
    static const Kind kinds[] = {
        {"sphere", ShapeKind::Sphere, {"at", "radius"}},
        {"ellipsoid", ShapeKind::Ellipsoid, {"at", "radii", "rotate"}},
        {"capsule", ShapeKind::Capsule, {"from", "to", "radius", "radii"}},
        {"box", ShapeKind::Box, {"at", "size", "round", "rotate"}},
        {"torus", ShapeKind::Torus, {"at", "radius", "thickness", "rotate"}},
        {"lathe", ShapeKind::Lathe, {"at", "profile", "round", "rotate"}},
        {"extrude", ShapeKind::Extrude, {"at", "outline", "depth", "round", "rotate"}},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds) {
        if (type == k.name) kind = &k;
    }
    if (!kind) {
        return r.Fail(w + ".type", "unknown shape \"" + type +
                                       "\" (sphere, ellipsoid, capsule, box, torus, lathe, "
                                       "extrude)");
    }
    s.kind = kind->kind;
    s.color = partColour;
    for (const auto& [key, value] : j.items()) {
        // These keys suit every shape. "mirror" is only let through here; ParseModelDesc reads it,
        // since it makes a second shape.
        bool known =
            key == "type" || key == "color" || key == "cut" || key == "blend" || key == "mirror";
        for (const char* k : kind->keys)
            known = known || key == k;
        if (!known) return r.Fail(w, "unknown key \"" + key + "\" for a " + type);
    }
    // Has to run before j[key] in each condition, because reading a missing key from a const json
    // object is undefined.
    auto need = [&](const char* key) {
        if (j.contains(key)) return true;
        return r.Fail(w, "a " + type + " needs \"" + key + "\"");
    };
    const std::string p = w + ".";
    if (j.contains("color") && !r.Colour(j["color"], p + "color", s.color)) return false;
    if (j.contains("cut") && !r.Flag(j["cut"], p + "cut", s.cut)) return false;
    if (j.contains("blend") && !r.Number(j["blend"], p + "blend", 0, 1, s.blend)) return false;
    if (j.contains("rotate")) {
        Vec3 deg;
        if (!r.Vector(j["rotate"], p + "rotate", deg, 360)) return false;
        // The file gives the turn from the shape's own frame into the model, in degrees. The
        // inverse is what is stored, and Bound inverts it once more to place the corners.
        s.toLocal = Quat::Inverse(Quat::Euler(deg));
        s.rotated = true;
    }
    // A capsule is placed by its two ends and has no "at"; its row in the table would already have
    // refused one.
    if (s.kind != ShapeKind::Capsule && (!need("at") || !r.Vector(j["at"], p + "at", s.at))) {
        return false;
    }
    // Read ahead of the switch because the box case compares it with the sides.
    if (j.contains("round") && !r.Number(j["round"], p + "round", 0, 1, s.round)) return false;
    switch (s.kind) {
        case ShapeKind::Sphere:
            if (!need("radius") || !r.Positive(j["radius"], p + "radius", s.radius)) return false;
            break;
        case ShapeKind::Ellipsoid:
            if (!need("radii") || !r.Vector(j["radii"], p + "radii", s.size)) return false;
            // Vector allows zero and negative numbers, as positions need them, so sizes get their
            // own check.
            if (s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0) {
                return r.Fail(p + "radii", "every radius must be above 0");
            }
            break;
        case ShapeKind::Capsule:
            if (!need("from") || !need("to") || !r.Vector(j["from"], p + "from", s.from) ||
                !r.Vector(j["to"], p + "to", s.to)) {
                return false;
            }
            // When both keys are given, "radii" wins and "radius" is not looked at.
            if (j.contains("radii")) {
                const json& rr = j["radii"];
                if (!rr.is_array() || rr.size() != 2) return r.Fail(p + "radii", "expected [r, r]");
                if (!r.Positive(rr[0], p + "radii", s.radius) ||
                    !r.Positive(rr[1], p + "radii", s.radius2)) {
                    return false;
                }
            } else {
                if (!need("radius") || !r.Positive(j["radius"], p + "radius", s.radius)) {
                    return false;
                }
                // A plain capsule fills both radii, so Thickness and Bound can take the larger
                // without asking which form was used.
                s.radius2 = s.radius;
            }
            break;
        case ShapeKind::Box:
            if (!need("size") || !r.Vector(j["size"], p + "size", s.size)) return false;
            if (s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0) {
                return r.Fail(p + "size", "every side must be above 0");
            }
            // Rounding eats into a box from two sides. With a smallest side of 0.4, a round of 0.2
            // just fits and 0.25 is refused, as 0.5 is more than 0.4.
            if (2 * s.round > std::min({s.size.x, s.size.y, s.size.z})) {
                return r.Fail(p + "round", "is more than half the smallest side");
            }
            break;
        case ShapeKind::Torus:
            // "thickness" is the radius of the tube, kept in radius2, so the tube is twice that
            // across.
            if (!need("radius") || !need("thickness") ||
                !r.Positive(j["radius"], p + "radius", s.radius) ||
                !r.Positive(j["thickness"], p + "thickness", s.radius2)) {
                return false;
            }
            break;
        case ShapeKind::Lathe:
            if (!need("profile") || !r.Points(j["profile"], p + "profile", true, s.outline)) {
                return false;
            }
            break;
        case ShapeKind::Extrude:
            if (!need("outline") || !need("depth") ||
                !r.Points(j["outline"], p + "outline", false, s.outline) ||
                !r.Positive(j["depth"], p + "depth", s.depth)) {
                return false;
            }
            break;
    }
    // Comes last because the box and thickness depend on the size, rounding, outline and turn read
    // above.
    Bound(s);
    return true;
}

}  // namespace

// `out` is cleared once the text has parsed as JSON and then filled step by step, so after a later
// error it holds a partial description. Use it only when no error comes back.
std::optional<ContentError> ParseModelDesc(const std::string& file, const std::string& text,
                                           ModelDesc& out) {
    json j;
    if (auto e = ParseJsonText(file, text, j)) return e;
    Reader r{{file, std::nullopt}};
    out = ModelDesc{};
    if (!r.Keys(j, "", {"cell", "simplify", "bones", "parts"})) return r.error;
    if (j.contains("simplify") && !r.Flag(j["simplify"], "simplify", out.simplify)) {
        return r.error;
    }
    if (j.contains("cell") && !r.Number(j["cell"], "cell", 0.005f, 0.2f, out.cell)) {
        return r.error;
    }

    if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) {
        r.Fail("bones", "expected a list of at least one bone");
        return r.error;
    }
    // Searches the bones stored so far, twins included, and gives -1 for an unknown name.
    auto boneIndex = [&](const std::string& name) {
        for (size_t i = 0; i < out.bones.size(); ++i) {
            if (out.bones[i].name == name) return static_cast<int>(i);
        }
        return -1;
    };
    // Runs parallel to out.bones, one entry per bone. True means that the bone's twin sits at the
    // very next index, which the + 1 steps below rely on.
    std::vector<bool> boneMirrored;
    for (size_t i = 0; i < j["bones"].size(); ++i) {
        const json& b = j["bones"][i];
        const std::string w = "bones[" + std::to_string(i) + "]";
        if (!r.Keys(b, w, {"name", "parent", "at", "scale", "mirror"})) return r.error;
        BoneDesc bone;
        bool mirror = false;
        if (!b.contains("name") || !r.Name(b["name"], w + ".name", bone.name)) {
            r.Fail(w, "a bone needs a \"name\"");
            return r.error;
        }
        if (!b.contains("at") || !r.Vector(b["at"], w + ".at", bone.at)) {
            r.Fail(w, "a bone needs \"at\"");
            return r.error;
        }
        if (b.contains("scale") && !r.Number(b["scale"], w + ".scale", 0.05f, 20, bone.scale)) {
            return r.error;
        }
        if (b.contains("mirror") && !r.Flag(b["mirror"], w + ".mirror", mirror)) return r.error;
        if (boneIndex(bone.name) >= 0) {
            r.Fail(w + ".name", "bone \"" + bone.name + "\" is declared twice");
            return r.error;
        }
        if (b.contains("parent")) {
            std::string parent;
            if (!r.Name(b["parent"], w + ".parent", parent)) return r.error;
            // The bone itself is not stored yet, so a parent can only be an earlier one. That
            // rules out loops and keeps the order BuildModel needs, since it reads the parent
            // while adding the child.
            bone.parent = boneIndex(parent);
            if (bone.parent < 0) {
                r.Fail(w + ".parent", "no bone \"" + parent + "\" declared before it");
                return r.error;
            }
        }
        if (mirror && !EndsWith(bone.name, ".L")) {
            r.Fail(w + ".mirror", "a mirrored bone's name ends in \".L\"");
            return r.error;
        }
        out.bones.push_back(bone);
        boneMirrored.push_back(mirror);
        if (mirror) {
            BoneDesc twin = bone;
            twin.name = Twin(bone.name);
            twin.at = FlipX(bone.at);
            // With arm.L at 2 and arm.R at 3, a mirrored hand.L keeps parent 2 and its twin gets
            // 3. Under a parent without a twin, such as a body, both hands share it.
            if (bone.parent >= 0 && boneMirrored[bone.parent]) twin.parent = bone.parent + 1;
            // Catches a right-hand bone written out earlier in the file; one written later fails
            // the check on its own name above.
            if (boneIndex(twin.name) >= 0) {
                r.Fail(w + ".name", "bone \"" + twin.name + "\" is declared twice");
                return r.error;
            }
            out.bones.push_back(twin);
            // The twin is marked false, so a part hung on the right bone by name stays single.
            boneMirrored.push_back(false);
        }
    }

    if (!j.contains("parts") || !j["parts"].is_array() || j["parts"].empty()) {
        r.Fail("parts", "expected a list of at least one part");
        return r.error;
    }
    for (size_t i = 0; i < j["parts"].size(); ++i) {
        const json& pj = j["parts"][i];
        const std::string w = "parts[" + std::to_string(i) + "]";
        if (!r.Keys(pj, w, {"name", "bone", "color", "blend", "hiddenByHat", "shapes"})) {
            return r.error;
        }
        PartDesc part;
        Color colour = Color::White();
        std::string bone;
        if (!pj.contains("name") || !r.Name(pj["name"], w + ".name", part.name)) {
            r.Fail(w, "a part needs a \"name\"");
            return r.error;
        }
        if (!pj.contains("bone") || !r.Name(pj["bone"], w + ".bone", bone)) {
            r.Fail(w, "a part needs a \"bone\"");
            return r.error;
        }
        // All bones are known by now, so a part may also name a twin that the file never spells
        // out.
        part.bone = boneIndex(bone);
        if (part.bone < 0) {
            r.Fail(w + ".bone", "no bone \"" + bone + "\"");
            return r.error;
        }
        // Read before the shapes, as each takes this colour unless it brings its own.
        if (pj.contains("color") && !r.Colour(pj["color"], w + ".color", colour)) return r.error;
        if (pj.contains("blend") && !r.Number(pj["blend"], w + ".blend", 0, 1, part.blend)) {
            return r.error;
        }
        if (pj.contains("hiddenByHat") &&
            !r.Flag(pj["hiddenByHat"], w + ".hiddenByHat", part.hiddenByHat)) {
            return r.error;
        }
        if (!pj.contains("shapes") || !pj["shapes"].is_array() || pj["shapes"].empty()) {
            r.Fail(w + ".shapes", "expected a list of at least one shape");
            return r.error;
        }
        bool solid = false;
        for (size_t k = 0; k < pj["shapes"].size(); ++k) {
            const json& sj = pj["shapes"][k];
            const std::string sw = w + ".shapes[" + std::to_string(k) + "]";
            // Made anew on each pass, so no outline point or flag carries over from the shape
            // before.
            Shape s;
            if (!ReadShape(r, sj, sw, colour, s)) return r.error;
            bool mirror = false;
            if (sj.contains("mirror") && !r.Flag(sj["mirror"], sw + ".mirror", mirror)) {
                return r.error;
            }
            // One shape that is not a cut is enough, wherever it stands in the list.
            solid = solid || !s.cut;
            part.shapes.push_back(s);
            // The copy goes right behind its original, so the shapes otherwise keep the order of
            // the file.
            if (mirror) part.shapes.push_back(Mirrored(s));
        }
        if (!solid) {
            r.Fail(w + ".shapes", "every shape is a cut, so there is nothing to cut from");
            return r.error;
        }
        out.parts.push_back(part);
        // The twin is copied after the part is complete, so it takes over blend, hiddenByHat and
        // any shapes that "mirror" added.
        if (boneMirrored[part.bone]) {
            PartDesc twin = part;
            // "glove.L" gives "glove.R", while a plain "nail" keeps its name on the left and
            // becomes "nail.R" on the right.
            twin.name = EndsWith(part.name, ".L") ? Twin(part.name) : part.name + ".R";
            twin.bone = part.bone + 1;
            for (Shape& s : twin.shapes)
                s = Mirrored(s);
            out.parts.push_back(twin);
        }
    }
    return std::nullopt;
}

}  // namespace vorla::models
