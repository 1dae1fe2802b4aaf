#include "scan/state_file.h"

#include "scan/scan_texts.h"
#include "transport/system_error_text.h"

namespace {

const char* ReasonText(EStateError::TReason reason, const TScanTexts& words) {
    switch (reason) {
        case EStateError::TReason::Empty:
            return words.StateEmpty;
        case EStateError::TReason::NotJson:
            return words.StateNotJson;
        case EStateError::TReason::NotAState:
            break;
    }
    return words.StateNotAState;
}

}  // namespace

TStateFile::TStateFile(std::string path, bool french)
    : FPath(std::move(path)), FFrench(french), FLock(FPath) {
    const TScanTexts& words = ScanTexts(french);
    if (FLock.HeldElsewhere()) {
        throw EFileError(FillIn(words.StateInUse, {FPath}));
    }
    if (FLock.Error() != 0) {
        throw EFileError(FillIn(words.StateUnreadable, {FPath, SystemErrorText(FLock.Error())}));
    }
    RemoveLeftoversOf(FPath);
    const TWholeFileRead read = ReadWholeFile(FPath);
    if (read.Error != 0) {
        throw EFileError(FillIn(words.StateUnreadable, {FPath, SystemErrorText(read.Error)}));
    }
    if (read.Missing) {
        return;
    }
    try {
        FPrevious = TInventory::FromStateText(read.Octets);
    } catch (const EStateError& e) {
        throw EFileError(FillIn(words.StateUnusable, {FPath, ReasonText(e.Reason(), words)}));
    }
}

void TStateFile::Write(const TInventory& inventory) const {
    // The records hold the communities that answered: the owner's alone.
    if (const int error = ReplaceWholeFile(FPath, inventory.StateText(), true); error != 0) {
        throw EFileError(
            FillIn(ScanTexts(FFrench).FileNotWritten, {FPath, SystemErrorText(error)}));
    }
}

void WriteOutputFile(const std::string& path, const std::string& octets, bool french) {
    const TWholeFileRead current = ReadWholeFile(path);
    if (current.Error == 0 && !current.Missing && current.Octets == octets) {
        return;
    }
    if (const int error = ReplaceWholeFile(path, octets, false); error != 0) {
        throw EFileError(FillIn(ScanTexts(french).FileNotWritten, {path, SystemErrorText(error)}));
    }
}
