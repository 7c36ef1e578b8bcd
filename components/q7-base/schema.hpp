#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace q7::json {

/// Collects the TypeScript declarations of the types that cross to the front end.
class Schema {
public:
    /// Who writes the JSON. The front end may leave out what has a default; we write every key that is not omitted.
    enum class Author { back_end, front_end };

    /// A type that both write keeps the form of its first mention, so describe what the back end writes first.
    Author author = Author::back_end;

    /// Declares `name` once, and returns it. `identity` tells types apart: two under one name are a bug.
    std::string declare(std::string_view name, const void* identity, const std::function<std::string()>& definition);

    /// "export type ... ;" for everything declared, sorted by name.
    std::string declarations() const;

    /// `"a" | "b"`
    static std::string one_of(std::span<const std::string> texts);

private:
    struct Declared {
        const void* identity;
        std::string definition;
    };
    std::map<std::string, Declared> declared_;
};

} // namespace q7::json
