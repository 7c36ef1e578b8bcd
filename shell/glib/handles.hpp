#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <string_view>

namespace q7::shell {

template <auto Release>
struct ReleaseWith {
    template <class T>
    void operator()(T* handle) const
    {
        Release(handle);
    }
};

/// Owns something that a C library handed out and that `Release` gives back.
template <class T, auto Release>
using Handle = std::unique_ptr<T, ReleaseWith<Release>>;

/// One reference to a GObject.
template <class T>
using Ref = Handle<T, g_object_unref>;

using OwnedText = Handle<char, g_free>;
using OwnedVariant = Handle<GVariant, g_variant_unref>;

/// Takes a reference of our own to an object that is borrowed or floating.
template <class T>
Ref<T> retain(T* object)
{
    return Ref<T>(static_cast<T*>(g_object_ref_sink(object)));
}

/// A C string that may be null.
inline std::string_view text_or_empty(const char* text)
{
    return text == nullptr ? std::string_view() : std::string_view(text);
}

/// Receives the `GError` of one call.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() { g_clear_error(&error_); }

    GError** out() { return &error_; }
    [[nodiscard]] std::string message() const { return error_ == nullptr ? "" : error_->message; }

private:
    GError* error_ = nullptr;
};

} // namespace q7::shell
