#pragma once
// Scenes and object templates as content files. Each file is checked whole when the library
// loads (JSON syntax, every component type and field, every value's kind, every reference),
// so a bad file is refused before anything of it exists, and building a checked scene
// later cannot fail half way.
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/math.h"
#include "core/registry.h"
#include "core/template_ref.h"

namespace vorla {

class SceneObject;

// One refused content file: "file: where: reason". `where` is a field path such as
// objects[0].components[1].fields.TimeLoad, or line:column for a syntax error.
struct ContentError {
    std::string file;
    std::string where;
    std::string reason;
    std::string Line() const;
};

// What a file's reader keeps of its problems: the first one, as the one line it reports.
// Readers of the JSON content kinds (animators, skeletons, models) build on it.
struct FirstContentError {
    const std::string& file;
    std::optional<ContentError> error;

    bool Fail(const std::string& where, const std::string& reason) {
        if (!error) error = ContentError{file, where, reason};
        return false;
    }
};

// The most any input file (content, map, script, remote configuration) may hold: no input can
// hang the program on an endless file or eat its memory.
inline constexpr size_t kMaxInputBytes = size_t{8} << 20;

// Reads a regular file whole; nullopt when it cannot be read, with why in `problem`: it is
// missing (kNoSuchFile), a directory, not a regular file (a device, a pipe) or larger
// than kMaxInputBytes.
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::string* problem = nullptr);
inline constexpr std::string_view kNoSuchFile = "cannot read the file";

// `text` as an error line may quote it: control characters escaped, and past `max` bytes
// cut, with the whole length shown.
std::string Printable(std::string_view text, size_t max = 60);

// Parses JSON text; a syntax error comes back as file, line:column and reason.
std::optional<ContentError> ParseJsonText(const std::string& file, const std::string& text,
                                          nlohmann::json& out);

// Names the content may use for layers and tags, and the start-up scene.
struct ContentSettings {
    std::string startScene = "Loading";
    std::string packageId = "org.vorla.game";
    std::vector<std::string> layers = {"Default"};
    std::vector<std::string> tags = {"Untagged"};
    int LayerIndex(std::string_view name) const;  // -1 when unknown
};

// The settings.json of an assets folder.
std::optional<ContentError> LoadContentSettings(const std::filesystem::path& assetsDir,
                                                ContentSettings& out);

struct ObjectPath {
    std::string path;
};
using RawValue =
    std::variant<double, bool, std::string, Vec2, Vec3, Color, ObjectPath, TemplateRef>;

struct FieldBlueprint {
    const FieldInfo* info = nullptr;
    std::vector<RawValue> values;
    std::string where;
};

struct ComponentBlueprint {
    const ComponentRegistry::Entry* entry = nullptr;
    std::vector<FieldBlueprint> fields;
};

struct ObjectBlueprint {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    std::vector<ComponentBlueprint> components;
    std::vector<ObjectBlueprint> children;
};

// A scene (several roots) or a template (one root). Paths in object references start at a
// root's name in a scene, and below the root in a template ("." is the root itself). An
// empty path or null is an empty reference.
struct Blueprint {
    std::string name;
    std::string file;
    bool isTemplate = false;
    std::vector<ObjectBlueprint> roots;
};

// The objects built from a blueprint, not yet known to the engine and with no callback run.
struct BuiltObjects {
    std::vector<std::unique_ptr<SceneObject>> owned;  // every object, parents first
    std::vector<SceneObject*> roots;
};

class ContentLibrary {
public:
    explicit ContentLibrary(const ComponentRegistry& registry) : registry_(registry) {}

    // Reads settings.json, scenes/*.json and templates/*.json under `assetsDir`; stops at the
    // first bad file.
    std::optional<ContentError> LoadDirectory(const std::filesystem::path& assetsDir);
    // Adds one scene or template from text (tests, generated content).
    std::optional<ContentError> AddScene(const std::string& name, const std::string& file,
                                         const std::string& text);
    std::optional<ContentError> AddTemplate(const std::string& name, const std::string& file,
                                            const std::string& text);
    // Adds an already built blueprint (content made by code, such as maps).
    void AddSceneBlueprint(Blueprint blueprint);

    const Blueprint* Scene(std::string_view name) const;
    const Blueprint* Template(std::string_view name) const;
    const ContentSettings& Settings() const { return settings_; }
    ContentSettings& MutableSettings() { return settings_; }

    // Builds the objects of a blueprint and binds their fields. Errors only for references
    // that do not resolve, which LoadDirectory has already ruled out for its files.
    std::optional<ContentError> Build(const Blueprint& blueprint, BuiltObjects& out) const;

private:
    std::optional<ContentError> Parse(const std::string& name, const std::string& file,
                                      const std::string& text, bool isTemplate, Blueprint& out);
    std::optional<ContentError> CheckTemplateNames(const Blueprint& bp) const;

    const ComponentRegistry& registry_;
    ContentSettings settings_;
    std::map<std::string, Blueprint, std::less<>> scenes_;
    std::map<std::string, Blueprint, std::less<>> templates_;
};

}  // namespace vorla
