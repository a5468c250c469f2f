/*
 * Turns an error code of the disc writer into the message the user reads. Two constant tables hold
 * the known codes. The first pairs a code with a store key and an English fallback and goes
 * through LangText; the second gives its English text directly and never asks the store. A code
 * found in neither table ends as an empty string. Nothing is remembered between calls, so the
 * result depends only on the code and on what the store holds for its active language.
 */
#include "platterly/WriterErrorText.h"

#include "platterly/LangText.h"

namespace {

struct TranslatedError
{
    int code;
    // Not unique: 54 and 56 share one key, so a row is identified by its code alone.
    const char16_t* key;
    // Shown when LangText gets no text for the key, which includes a null store.
    const char16_t* fallback;
};

// Code 56 has no key of its own: it shows the text of 54 when the store has it.
const TranslatedError kTranslated[] = {
    {1, u"msgErrorInit", u"Initialization error."},
    {2, u"msgErrorOperation", u"Operation execution error."},
    {16, u"msgErrorNoDrives", u"No CD\\DVD-drives found."},
    {17, u"msgErrorOpenDrive", u"Drive open error"},
    {18, u"msgErrorDriveBusy", u"Drive busy."},
    {21, u"msgErrorInvalidHandle", u"Invalid handle."},
    {22, u"msgErrorOutOfMemory", u"Exceeded available memory."},
    {33, u"msgErrorInvalidParam", u"Invalid parameter(argument)."},
    {34, u"msgErrorTimeout", u"Operation timeout."},
    {48, u"msgErrorBadMedium", u"Disc surface damaged."},
    {49, u"msgErrorServoFailure", u"A fatal hardware error has occurred (e.g. controller failure)."},
    {50, u"msgErrorTrackAccess", u"Track access error."},
    {51, u"msgErrorTrackOpen", u"Track open error."},
    {52, u"msgErrorTrackRead", u"Track read error."},
    {53, u"msgErrorDVDRead", u"DVD read error."},
    {54, u"msgErrorInvalidWriteParam", u"CD\\DVD drive can't write the disc in current mode."},
    {55, u"msgErrorIncompatibleDiscType", u"Operation can not be performed with current disc type."},
    {56, u"msgErrorInvalidWriteParam", u"Disc next writable sector error."},
    {57, u"msgErrorIncompatibleDiscStruct", u"Disc structure error."},
    {58, u"msgErrorWriteMethod", u"Write method undefined."},
    {59, u"msgErrorWriteBuffer",
     u"A recording error has occurred while performing the operation. The error could be caused by a bad "
     u"quality disc or a disc incompatible with the drive."},
    {60, u"msgErrorCloseSessionFailed", u"Error on close CD\\DVD session."},
    {61, u"msgErrorFormatDVD", u"Error on format DVD Rewritable disc."},
    {7937, u"msgDWErrorCoreDW", u"QivCoreDW.DLL not registred."},
    {7938, u"msgDWErrorFile", u"QivDataFileCE.DLL not registred."},
    {7939, u"msgDWErrorCompress", u"QivDataCompressCE.DLL not registred."},
    {7940, u"msgDWErrorInit", u"Initialization error."},
    {7941, u"msgDWErrorOperation", u"Operation execution error."},
    {7942, u"msgDWErrorTimeout", u"Operation timeout."},
    {7943, u"msgDWErrorBusy", u"Drive busy."},
    {7945, u"msgDWErrorBufferEmpty", u"Internal buffer empty."},
    {7946, u"msgDWErrorCDFS", u"QivCoreCDFS.DLL not registred."},
    {8191, u"msgDWErrorUnexpected", u"Unexpected error."},
};

// Has no key because these texts bypass the store; a row that needs translating belongs in
// kTranslated instead.
struct FixedError
{
    int code;
    const char16_t* text;
};

// The item-tree and session errors, shown in English whatever the language.
const FixedError kFixed[] = {
    {3843, u"Function not enabled."},        {3844, u"Tree is empty."},
    {3849, u"File system unknown."},         {3851, u"Can't delete item."},
    {3852, u"Can't delete all items."},      {3856, u"Image not generated."},
    {3857, u"No CD Path for current item."}, {3858, u"No HDD Path for current item."},
    {3859, u"No Tree for writing."},         {3860, u"Tree deep more 8 level."},
    {3861, u"No data added to tree."},       {3862, u"Image generated, operation disabled."},
    {3864, u"Can't reduce session count."},  {3865, u"Session number not correct"},
    {3866, u"Session is not adding"},        {3869, u"Session not added."},
    {3870, u"Session already added."},
};

} // namespace

UnicodeString WriterErrorText(const TsiLang* Store, int Code)
{
    // The two tables share no code, so the order of the two searches does not affect the result. A
    // code added to both would take its text from this one.
    for (const TranslatedError& error : kTranslated) {
        if (error.code == Code) {
            return LangText(Store, error.key, error.fallback);
        }
    }
    for (const FixedError& error : kFixed) {
        if (error.code == Code) {
            return error.text;
        }
    }
    // Reached by 0, by negative codes and by the gaps inside the ranges, such as 3845 or 7944.
    return {};
}
