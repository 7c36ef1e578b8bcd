#pragma once

#include "app/core/desktop.hpp"

#include <gtk/gtk.h>

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace q7::shell {

/// The desktop's file chooser, shown by the GTK thread for other threads that wait for the answer.
class FileDialogs {
public:
    /// `parent` gives the window that a new dialog belongs to, or null.
    explicit FileDialogs(std::function<GtkWindow*()> parent);
    ~FileDialogs();

    /// Asks for a file that passes `filter`, or for a folder when there is none. Not for the GTK thread.
    std::optional<std::filesystem::path> ask(std::optional<app::FileFilter> filter);

    /// Cancels the open dialogs and all later ones.
    void close();

private:
    struct Answer;
    class Dialog;

    void give(Answer& answer, std::optional<std::filesystem::path> path);

    std::function<GtkWindow*()> parent_;
    std::list<std::unique_ptr<Dialog>> open_;
    std::mutex answers_mutex_;
    std::condition_variable_any answered_;
    std::stop_source closed_;
};

} // namespace q7::shell
