#include "components/bdmenu/CMenuFinalizer.h"

#include "components/shared/CXmlReader.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

namespace BluRayMenu {

bool CMenuFinalizer::LoadXml(const std::u16string& xml)
{
    files_.clear();
    error_.clear();
    XmlUtils::CXmlReader reader;
    if (!reader.OpenFromXml(xml) || !reader.ReadNodeList(u"MenuPage")) {
        error_ = "the finalizer XML does not load";
        return false;
    }
    for (int i = 0; i < reader.GetLengthList(); ++i) {
        CM2TSMenuFile file;
        if (!file.LoadMenuPageXml(reader.ReadNodeXml(i))) {
            error_ = "menu page " + std::to_string(i + 1) + " cannot be assembled";
            break;
        }
        files_.push_back(file);
    }
    return true;
}

bool CMenuFinalizer::Build()
{
    // A menu without a single assembled page has nothing to write: that is a failure, reported
    // with the reason the load gave.
    if (files_.empty()) {
        if (error_.empty()) {
            error_ = "no menu page could be assembled";
        }
        return false;
    }
    for (const CM2TSMenuFile& file : files_) {
        // Each stream replaces its file only when complete: a failed or interrupted build
        // leaves an earlier stream of that name as it was and never a partial one.
        Platform::AtomicFile output;
        if (!output.Open(Platform::Utf16ToUtf8(file.GetFileName()))) {
            error_ = "cannot create " + Platform::Utf16ToUtf8(file.GetFileName());
            return false;
        }
        const std::vector<uint8_t> bytes = file.WriteToBuffer();
        if (!output.Write(bytes.data(), bytes.size()) || !output.Commit()) {
            error_ = "cannot write " + Platform::Utf16ToUtf8(file.GetFileName());
            return false;
        }
    }
    return true;
}

bool CMenuFinalizer::ReadFile(const std::u16string& path)
{
    files_.clear();
    error_.clear();
    CM2TSMenuFile file;
    if (!file.ReadFromFile(path)) {
        error_ = file.GetReadError();
        return false;
    }
    files_.push_back(file);
    return true;
}

bool CMenuFinalizer::DumpFirstFile(const std::u16string& path) const
{
    return files_.empty() || files_.front().WriteXml(path);
}

} // namespace BluRayMenu
