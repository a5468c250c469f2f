// Compound-file storages over libgsf: its reader gives the directory and the streams' bytes, its
// writer makes the file anew when an element goes.

#include "platform/com/ComStorage.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Com {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// A compound-file element name holds at most 31 characters.
constexpr size_t kMaxNameLength = 31;

struct GObjectUnref
{
    void operator()(void* object) const
    {
        if (object) {
            g_object_unref(object);
        }
    }
};
template <class T> using GsfRef = std::unique_ptr<T, GObjectUnref>;

// One element of the file's directory, read once.
struct Element
{
    std::u16string name;
    bool storage = false;
    bool damaged = false; // listed in the directory, but the reader cannot open it
    ULONGLONG size = 0;
    GUID clsid{};
    std::vector<Element> children;
};

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return Platform::EqualNoCase(a, b);
}

GUID ClassIdOf(GsfInfile* infile)
{
    GUID clsid{};
    guint8 raw[16];
    if (GSF_IS_INFILE_MSOLE(infile) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile), raw)) {
        // Stored little-endian, as GUIDs are in memory here.
        std::memcpy(&clsid, raw, sizeof clsid);
    }
    return clsid;
}

// Reads a directory below `infile`; false when the directory is damaged. `depth` stops a
// directory that runs in circles.
bool ReadDirectory(GsfInfile* infile, Element& into, ULONGLONG fileSize, int depth)
{
    if (depth > 64) {
        return false;
    }
    const int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(infile, i);
        if (!name) {
            return false;
        }
        Element e;
        e.name = Platform::Utf8ToUtf16(name);
        GsfRef<GsfInput> child(gsf_infile_child_by_index(infile, i));
        if (!child) {
            e.damaged = true;
            into.children.push_back(std::move(e));
            continue;
        }
        e.size = static_cast<ULONGLONG>(gsf_input_size(child.get()));
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            e.storage = true;
            e.size = 0;
            e.clsid = ClassIdOf(GSF_INFILE(child.get()));
            if (!ReadDirectory(GSF_INFILE(child.get()), e, fileSize, depth + 1)) {
                return false;
            }
        } else if (e.size > fileSize) {
            // No stream can be larger than the file that holds it.
            return false;
        }
        into.children.push_back(std::move(e));
    }
    return true;
}

// The file behind a storage and its substorages.
class CompoundFile
{
public:
    std::mutex lock;
    std::string path;
    std::string bytes; // the whole file as it was last read or written
    GsfRef<GsfInput> source;
    GsfRef<GsfInfile> root;
    Element tree;

    // Reads `data` as a compound file: S_OK, or STG_E_DOCFILECORRUPT.
    HRESULT Load(std::string data)
    {
        GsfRef<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(data.data()),
                                                    static_cast<gsf_off_t>(data.size()), FALSE));
        if (!input) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        GError* error = nullptr;
        GsfRef<GsfInfile> infile(gsf_infile_msole_new(input.get(), &error));
        if (error) {
            g_error_free(error);
        }
        if (!infile) {
            return STG_E_DOCFILECORRUPT;
        }
        Element t;
        t.name = u"Root Entry";
        t.storage = true;
        t.clsid = ClassIdOf(infile.get());
        if (!ReadDirectory(infile.get(), t, data.size(), 0)) {
            return STG_E_DOCFILECORRUPT;
        }
        // The memory input reads `data` in place: it moves into the member before the input is kept.
        root.reset();
        source.reset();
        bytes = std::move(data);
        input.reset(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                         static_cast<gsf_off_t>(bytes.size()), FALSE));
        infile.reset(input ? gsf_infile_msole_new(input.get(), nullptr) : nullptr);
        if (!infile) {
            return STG_E_DOCFILECORRUPT;
        }
        source = std::move(input);
        root = std::move(infile);
        tree = std::move(t);
        return S_OK;
    }

    // The element at `path` (names from the root), or null.
    const Element* Find(const std::vector<std::u16string>& at) const
    {
        const Element* e = &tree;
        for (const std::u16string& name : at) {
            const Element* next = nullptr;
            for (const Element& c : e->children) {
                if (SameName(c.name, name)) {
                    next = &c;
                    break;
                }
            }
            if (!next) {
                return nullptr;
            }
            e = next;
        }
        return e;
    }

    // The reader's object at `path` (a new reference), or null.
    GsfRef<GsfInput> Open(const std::vector<std::u16string>& at) const
    {
        GsfRef<GsfInput> current(GSF_INPUT(g_object_ref(root.get())));
        for (const std::u16string& name : at) {
            if (!GSF_IS_INFILE(current.get())) {
                return nullptr;
            }
            GsfInfile* dir = GSF_INFILE(current.get());
            GsfRef<GsfInput> next;
            const int count = gsf_infile_num_children(dir);
            for (int i = 0; i < count && !next; ++i) {
                const char* n = gsf_infile_name_by_index(dir, i);
                if (n && SameName(Platform::Utf8ToUtf16(n), name)) {
                    next.reset(gsf_infile_child_by_index(dir, i));
                }
            }
            if (!next) {
                return nullptr;
            }
            current = std::move(next);
        }
        return current;
    }

    // A stream's bytes; false when they cannot be read whole.
    static bool ReadAll(GsfInput* input, std::string& out)
    {
        const gsf_off_t size = gsf_input_size(input);
        if (size < 0) {
            return false;
        }
        out.assign(static_cast<size_t>(size), '\0');
        if (size > 0 &&
            !gsf_input_read(input, static_cast<size_t>(size), reinterpret_cast<guint8*>(out.data()))) {
            return false;
        }
        return true;
    }

    // Copies the directory below `from` into `to`, leaving out the element at `skip` (a path
    // relative to `from`; empty leaves nothing out).
    static bool CopyDirectory(GsfInfile* from, GsfOutfile* to, const std::vector<std::u16string>& skip,
                              size_t depth)
    {
        const int count = gsf_infile_num_children(from);
        for (int i = 0; i < count; ++i) {
            const char* name = gsf_infile_name_by_index(from, i);
            if (!name) {
                return false;
            }
            const std::u16string wide = Platform::Utf8ToUtf16(name);
            const bool onPath = depth < skip.size() && SameName(wide, skip[depth]);
            // The element that goes is not read at all, so a damaged one can be destroyed.
            if (onPath && depth + 1 == skip.size()) {
                continue;
            }
            GsfRef<GsfInput> child(gsf_infile_child_by_index(from, i));
            if (!child) {
                return false;
            }
            const bool directory =
                GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
            GsfRef<GsfOutput> out(gsf_outfile_new_child(to, name, directory));
            if (!out) {
                return false;
            }
            bool ok;
            if (directory) {
                const GUID clsid = ClassIdOf(GSF_INFILE(child.get()));
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()),
                                               reinterpret_cast<const guint8*>(&clsid));
                ok = CopyDirectory(GSF_INFILE(child.get()), GSF_OUTFILE(out.get()),
                                   onPath ? skip : std::vector<std::u16string>{}, depth + 1);
            } else {
                std::string data;
                ok = ReadAll(child.get(), data) &&
                     gsf_output_write(out.get(), data.size(), reinterpret_cast<const guint8*>(data.data()));
            }
            ok = gsf_output_close(out.get()) && ok;
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Writes the file anew without the element at `at` and reads it back.
    HRESULT Remove(const std::vector<std::u16string>& at)
    {
        GsfRef<GsfOutput> memory(gsf_output_memory_new());
        if (!memory) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        GsfRef<GsfOutfile> out(gsf_outfile_msole_new(memory.get()));
        if (!out) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        const GUID clsid = tree.clsid;
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), reinterpret_cast<const guint8*>(&clsid));
        bool ok = CopyDirectory(root.get(), out.get(), at, 0);
        ok = gsf_output_close(GSF_OUTPUT(out.get())) && ok;
        if (!ok) {
            return STG_E_DOCFILECORRUPT;
        }
        auto* written = GSF_OUTPUT_MEMORY(memory.get());
        const guint8* data = gsf_output_memory_get_bytes(written);
        std::string image(reinterpret_cast<const char*>(data),
                          static_cast<size_t>(gsf_output_size(memory.get())));
        int error = 0;
        if (!Platform::AtomicFile::WriteWhole(path, image, Platform::AtomicFile::kDefaultMode, &error)) {
            return error == EACCES || error == EROFS ? STG_E_ACCESSDENIED : STG_E_WRITEFAULT;
        }
        return Load(std::move(image));
    }
};

class CStorage;

class CEnumStatStg : public ComObject<IEnumSTATSTG>
{
public:
    CEnumStatStg(std::vector<Element> items, size_t at) : items_(std::move(items)), at_(at) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override
    {
        if (pceltFetched) {
            *pceltFetched = 0;
        }
        if (!rgelt || (celt > 1 && !pceltFetched)) {
            return STG_E_INVALIDPOINTER;
        }
        ULONG n = 0;
        for (; n < celt && at_ < items_.size(); ++n, ++at_) {
            const Element& e = items_[at_];
            HRESULT hr = FillStatStg(&rgelt[n], STATFLAG_DEFAULT, e.name.c_str(),
                                     e.storage ? STGTY_STORAGE : STGTY_STREAM, e.size, 0);
            if (FAILED(hr)) {
                for (ULONG i = 0; i < n; ++i) {
                    CoTaskMemFree(rgelt[i].pwcsName);
                }
                return hr;
            }
            rgelt[n].clsid = e.clsid;
        }
        if (pceltFetched) {
            *pceltFetched = n;
        }
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override
    {
        const size_t left = items_.size() - at_;
        at_ += std::min<size_t>(celt, left);
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        at_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG** ppenum) override
    {
        if (!ppenum) {
            return STG_E_INVALIDPOINTER;
        }
        *ppenum = new CEnumStatStg(items_, at_);
        return S_OK;
    }

private:
    std::vector<Element> items_;
    size_t at_;
};

bool ValidMode(DWORD mode)
{
    return (mode & 3) != 3;
}

bool WantsWrite(DWORD mode)
{
    return (mode & 3) != STGM_READ;
}

class CStorage : public ComObject<IStorage>
{
public:
    CStorage(std::shared_ptr<CompoundFile> file, std::vector<std::u16string> path, DWORD mode)
        : file_(std::move(file)), path_(std::move(path)), mode_(mode)
    {
    }

    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream** ppstm) override
    {
        if (ppstm) {
            *ppstm = nullptr;
        }
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                         DWORD reserved2, IStream** ppstm) override
    {
        if (!ppstm) {
            return STG_E_INVALIDPOINTER;
        }
        *ppstm = nullptr;
        std::vector<std::u16string> at;
        HRESULT hr = ChildPath(pwcsName, at);
        if (FAILED(hr)) {
            return hr;
        }
        if (reserved1 || reserved2) {
            return STG_E_INVALIDPARAMETER;
        }
        // Streams are opened exclusively, as in compound files.
        if (!ValidMode(grfMode) || (grfMode & 0x70) != STGM_SHARE_EXCLUSIVE || (grfMode & STGM_TRANSACTED)) {
            return STG_E_INVALIDFLAG;
        }
        if (WantsWrite(grfMode) && !WantsWrite(mode_)) {
            return STG_E_ACCESSDENIED;
        }
        std::lock_guard<std::mutex> hold(file_->lock);
        const Element* e = file_->Find(at);
        if (!e || e->storage) {
            return STG_E_FILENOTFOUND;
        }
        if (e->damaged) {
            return STG_E_DOCFILECORRUPT;
        }
        GsfRef<GsfInput> input = file_->Open(at);
        std::string bytes;
        if (!input || !CompoundFile::ReadAll(input.get(), bytes) || bytes.size() != e->size) {
            return STG_E_DOCFILECORRUPT;
        }
        return CreateElementStream(bytes, e->name.c_str(), grfMode, ppstm);
    }

    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage** ppstg) override
    {
        if (ppstg) {
            *ppstg = nullptr;
        }
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                          SNB snbExclude, DWORD, IStorage** ppstg) override
    {
        if (!ppstg) {
            return STG_E_INVALIDPOINTER;
        }
        *ppstg = nullptr;
        std::vector<std::u16string> at;
        HRESULT hr = ChildPath(pwcsName, at);
        if (FAILED(hr)) {
            return hr;
        }
        if (pstgPriority || snbExclude) {
            return STG_E_INVALIDPARAMETER;
        }
        if (!ValidMode(grfMode) || (grfMode & 0x70) != STGM_SHARE_EXCLUSIVE) {
            return STG_E_INVALIDFLAG;
        }
        if (WantsWrite(grfMode) && !WantsWrite(mode_)) {
            return STG_E_ACCESSDENIED;
        }
        std::lock_guard<std::mutex> hold(file_->lock);
        const Element* e = file_->Find(at);
        if (!e || !e->storage) {
            return e && e->damaged ? STG_E_DOCFILECORRUPT : STG_E_FILENOTFOUND;
        }
        *ppstg = new CStorage(file_, std::move(at), grfMode);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override
    {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override
    {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    // Changes are direct: every one is in the file when its call returns.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }

    HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** ppenum) override
    {
        if (!ppenum) {
            return STG_E_INVALIDPOINTER;
        }
        *ppenum = nullptr;
        std::lock_guard<std::mutex> hold(file_->lock);
        const Element* self = file_->Find(path_);
        if (!self) {
            return STG_E_REVERTED;
        }
        *ppenum = new CEnumStatStg(self->children, 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) override
    {
        std::vector<std::u16string> at;
        HRESULT hr = ChildPath(pwcsName, at);
        if (FAILED(hr)) {
            return hr;
        }
        if (!WantsWrite(mode_)) {
            return STG_E_ACCESSDENIED;
        }
        std::lock_guard<std::mutex> hold(file_->lock);
        if (!file_->Find(at)) {
            return STG_E_FILENOTFOUND;
        }
        return file_->Remove(at);
    }

    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override
    {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                                              const FILETIME*) override
    {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID) override { return STG_E_UNIMPLEMENTEDFUNCTION; }
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return STG_E_UNIMPLEMENTEDFUNCTION; }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        std::lock_guard<std::mutex> hold(file_->lock);
        const Element* self = file_->Find(path_);
        if (!self) {
            return STG_E_REVERTED;
        }
        // The root's name is the file's path, as for a storage opened from a file.
        const std::u16string name = path_.empty() ? Platform::Utf8ToUtf16(file_->path) : self->name;
        HRESULT hr = FillStatStg(pstatstg, grfStatFlag, name.c_str(), STGTY_STORAGE, 0, mode_);
        if (SUCCEEDED(hr)) {
            pstatstg->clsid = self->clsid;
        }
        return hr;
    }

private:
    HRESULT ChildPath(const OLECHAR* name, std::vector<std::u16string>& at) const
    {
        if (!name) {
            return STG_E_INVALIDPOINTER;
        }
        const std::u16string_view n(name);
        if (n.empty() || n.size() > kMaxNameLength ||
            n.find_first_of(std::u16string_view(u"/\\:!", 4)) != std::u16string_view::npos) {
            return STG_E_INVALIDNAME;
        }
        at = path_;
        at.emplace_back(n);
        return S_OK;
    }

    std::shared_ptr<CompoundFile> file_;
    std::vector<std::u16string> path_;
    DWORD mode_;
};

// The whole file, or an error: STG_E_FILENOTFOUND, STG_E_ACCESSDENIED or STG_E_READFAULT.
HRESULT ReadFile(const std::string& path, std::string& bytes)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return errno == EACCES ? STG_E_ACCESSDENIED : STG_E_FILENOTFOUND;
    }
    if (!S_ISREG(st.st_mode)) {
        return STG_E_FILENOTFOUND;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        return STG_E_ACCESSDENIED;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return STG_E_READFAULT;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? STG_E_READFAULT : S_OK;
}

bool HasSignature(const std::string& bytes)
{
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

} // namespace
} // namespace Com

HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen)
{
    if (!ppstgOpen) {
        return STG_E_INVALIDPOINTER;
    }
    *ppstgOpen = nullptr;
    if (!pwcsName) {
        return STG_E_INVALIDNAME;
    }
    if (pstgPriority || snbExclude || reserved) {
        return STG_E_INVALIDPARAMETER;
    }
    if (!Com::ValidMode(grfMode) || (grfMode & (STGM_CREATE | STGM_DELETEONRELEASE | STGM_TRANSACTED))) {
        return STG_E_INVALIDFLAG;
    }
    const std::string path = Platform::Utf16ToUtf8(pwcsName);
    std::string bytes;
    HRESULT hr = Com::ReadFile(path, bytes);
    if (FAILED(hr)) {
        return hr;
    }
    if (Com::WantsWrite(grfMode) && ::access(path.c_str(), W_OK) != 0) {
        return STG_E_ACCESSDENIED;
    }
    if (!Com::HasSignature(bytes)) {
        return STG_E_FILEALREADYEXISTS;
    }
    auto file = std::make_shared<Com::CompoundFile>();
    file->path = path;
    hr = file->Load(std::move(bytes));
    if (FAILED(hr)) {
        return hr;
    }
    *ppstgOpen = new Com::CStorage(std::move(file), {}, grfMode);
    return S_OK;
}

HRESULT StgIsStorageFile(const OLECHAR* pwcsName)
{
    if (!pwcsName) {
        return STG_E_INVALIDNAME;
    }
    std::string bytes;
    HRESULT hr = Com::ReadFile(Platform::Utf16ToUtf8(pwcsName), bytes);
    if (FAILED(hr)) {
        return hr;
    }
    return Com::HasSignature(bytes) ? S_OK : S_FALSE;
}
