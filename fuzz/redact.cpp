// Texts that leave the machine: logs and reports.

#include "q7-diag/redact.hpp"

#include "fuzz/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace q7;
    // Built once and shared by all inputs, since its settings never change.
    static const auto redactor = [] {
        diag::Redactor made("/home/alexandra", "alexandra");
        made.set_data_dir("/home/alexandra/.local/share/korvane");
        made.add_literal("Notch_Fan_99", "<player>");
        return made;
    }();
    const auto text = redactor.redact_log(fuzz::bytes_of(data, size));
    // The data folder lies below the home folder, so this check also catches its full path left in
    // the text.
    fuzz::require(!text.contains("/home/alexandra"));
    return 0;
}
