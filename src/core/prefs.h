#pragma once
// The player's progress between launches: values by string key. Reads come from memory, so
// the game may read every frame; writes are seen by the next read at once, and the host
// makes a frame's writes durable at the end of that frame. The game never flushes.
//
// A key holds one kind of value. Reading it as another kind, or reading a key that was never
// written, gives `absent`.
#include <string>
#include <string_view>

namespace vorla {

class Prefs {
public:
    virtual ~Prefs() = default;

    virtual bool HasKey(std::string_view key) const = 0;

    virtual int GetInt(std::string_view key, int absent = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;

    // Floats and strings are for the host's own use; the game keeps integers. A NaN is not
    // stored.
    virtual float GetFloat(std::string_view key, float absent = 0) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view absent = {}) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
};

}  // namespace vorla
