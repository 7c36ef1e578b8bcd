#include "shell/windows/file_dialogs.hpp"

#include "shell/glib/main_thread.hpp"
#include "shell/glib/signals.hpp"

namespace q7::shell {
namespace {

/// "*.[zZ][iI][pP]": GTK's patterns know no other way to ignore case.
std::string any_case_pattern(std::string_view extension)
{
    std::string pattern = "*.";
    for (const char letter : extension) {
        pattern += {'[', g_ascii_tolower(letter), g_ascii_toupper(letter), ']'};
    }
    return pattern;
}

void add_filter(GtkFileChooser* chooser, const app::FileFilter& filter)
{
    GtkFileFilter* patterns = gtk_file_filter_new();
    gtk_file_filter_set_name(patterns, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_pattern(patterns, any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, patterns);
}

} // namespace

struct FileDialogs::Answer {
    bool given = false;
    std::optional<std::filesystem::path> path;
};

class FileDialogs::Dialog {
public:
    Dialog(FileDialogs& owner, const std::optional<app::FileFilter>& filter, std::shared_ptr<Answer> answer)
        : owner_(owner),
          answer_(std::move(answer)),
          chooser_(gtk_file_chooser_native_new(
              nullptr, owner.parent_(), filter ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
              nullptr, nullptr))
    {
        if (filter) {
            add_filter(GTK_FILE_CHOOSER(chooser_.get()), *filter);
        }
        signals_.connect<&Dialog::on_response>(chooser_.get(), "response", this);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_.get()), TRUE);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_.get()));
    }

private:
    void on_response(int response)
    {
        const OwnedText chosen(response == GTK_RESPONSE_ACCEPT
                                   ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser_.get()))
                                   : nullptr);
        owner_.give(*answer_, chosen ? std::optional<std::filesystem::path>(chosen.get()) : std::nullopt);
        post([this, &open = owner_.open_] {
            open.remove_if([this](const auto& other) { return other.get() == this; });
        });
    }

    FileDialogs& owner_;
    std::shared_ptr<Answer> answer_;
    Ref<GtkFileChooserNative> chooser_;
    Signals signals_;
};

FileDialogs::FileDialogs(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

FileDialogs::~FileDialogs() = default;

std::optional<std::filesystem::path> FileDialogs::ask(std::optional<app::FileFilter> filter)
{
    const auto answer = std::make_shared<Answer>();
    post([this, filter = std::move(filter), answer] {
        open_.push_back(std::make_unique<Dialog>(*this, filter, answer));
    });
    std::unique_lock lock(answers_mutex_);
    answered_.wait(lock, closed_.get_token(), [&] { return answer->given; });
    return answer->path;
}

void FileDialogs::close()
{
    open_.clear();
    closed_.request_stop();
}

void FileDialogs::give(Answer& answer, std::optional<std::filesystem::path> path)
{
    const std::scoped_lock lock(answers_mutex_);
    answer = {.given = true, .path = std::move(path)};
    answered_.notify_all();
}

} // namespace q7::shell
