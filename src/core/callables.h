#pragma once
// Operations a headless script may call by name ("Component.Operation", no arguments). The
// game fills the table at start-up, before any script is read, so a script naming an
// unknown operation is refused when it is checked. An operation answers false when the
// object it acts on is not there at that moment.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vorla {

class Callables {
public:
    using Operation = std::function<bool()>;
    enum class Result { Done, Absent, Unknown };

    // The one table of the process.
    static Callables& Global() {
        static Callables table;
        return table;
    }

    void Register(std::string name, Operation op) { ops_[std::move(name)] = std::move(op); }
    bool Has(std::string_view name) const { return ops_.find(name) != ops_.end(); }
    Result Call(std::string_view name) const {
        auto it = ops_.find(name);
        if (it == ops_.end()) return Result::Unknown;
        return it->second() ? Result::Done : Result::Absent;
    }

private:
    std::map<std::string, Operation, std::less<>> ops_;
};

}  // namespace vorla
