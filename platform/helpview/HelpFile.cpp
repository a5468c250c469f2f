#include "platform/helpview/HelpFile.h"

#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinString.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace HelpView {

namespace {

constexpr std::string_view kMagic = "ORBELLE-HELP 1 ";

std::string Key(std::string_view name)
{
    while (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    std::string key(name);
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

} // namespace

bool HelpFile::Load(const std::string& path)
{
    title_.clear();
    names_.clear();
    pages_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lineEnd = data.find('\n');
    if (data.compare(0, kMagic.size(), kMagic) != 0 || lineEnd == std::string::npos) {
        return false;
    }
    std::string title = data.substr(kMagic.size(), lineEnd - kMagic.size());
    std::vector<std::string> names;
    std::map<std::string, std::string> pages;
    size_t at = lineEnd + 1;
    while (at < data.size()) {
        size_t headerEnd = data.find('\n', at);
        size_t space = data.find(' ', at);
        if (headerEnd == std::string::npos || space == std::string::npos || space > headerEnd ||
            space == at) {
            return false;
        }
        size_t size = 0;
        for (size_t i = at; i < space; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(data[i])) || size > data.size()) {
                return false;
            }
            size = size * 10 + static_cast<size_t>(data[i] - '0');
        }
        std::string name = data.substr(space + 1, headerEnd - space - 1);
        size_t body = headerEnd + 1;
        if (name.empty() || size > data.size() - body || body + size >= data.size() ||
            data[body + size] != '\n') {
            return false;
        }
        names.push_back(name);
        pages[Key(name)] = data.substr(body, size);
        at = body + size + 1;
    }
    title_ = std::move(title);
    names_ = std::move(names);
    pages_ = std::move(pages);
    return true;
}

const std::string* HelpFile::Page(std::string_view name) const
{
    auto found = pages_.find(Key(name));
    return found == pages_.end() ? nullptr : &found->second;
}

std::string HelpFile::StartPage() const
{
    if (Page("index.htm")) {
        return "index.htm";
    }
    return names_.empty() ? std::string() : names_.front();
}

HelpTarget ParseHelpTarget(std::string_view argument)
{
    std::string plain = Platform::Utf16ToUtf8(Platform::HelpViewerArgument(Platform::Utf8ToUtf16(argument)));
    HelpTarget target;
    size_t separator = plain.find("::");
    target.file = plain.substr(0, separator);
    if (separator != std::string::npos) {
        std::string topic = plain.substr(separator + 2);
        size_t hash = topic.find('#');
        if (hash != std::string::npos) {
            target.fragment = topic.substr(hash + 1);
            topic.resize(hash);
        }
        size_t start = topic.find_first_not_of('/');
        target.page = start == std::string::npos ? std::string() : topic.substr(start);
    }
    return target;
}

} // namespace HelpView
