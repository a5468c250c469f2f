/*
 * Nodes are found here by number: a link stores an id, and the manager chosen by its scope
 * searches its list of link ends for the node that holds it. SetTarget goes through GetManager to
 * GetOrAssignId, which draws a free id if the node has none registered and gives it to the node's
 * LinkTarget; that end then registers itself through AddTarget. GetTarget searches anew on each
 * call, so a link can be loaded before its target is registered.
 */
#include "discmenu/model/Links.h"

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/RootNode.h"

#include "platform/com/ComBstr.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace EditorBase {

namespace {

constexpr int kFirstId = 255;
constexpr int kLastDrawnId = 0x7FFFFFFE;
constexpr int kDraws = 10;

// The id generator of every link manager, seeded once from the clock. Private, so that link
// ids never disturb other users of a random sequence.
std::mt19937& IdGenerator()
{
    // The clock count is cut to the seed's width and mixed with a random_device value, so the seed
    // does not rest on the clock alone.
    static std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::random_device{}());
    return generator;
}

// Leaves the lock on every return path. GetOrAssignId holds it while NewId, FindNode and AddTarget
// enter it again, so the lock must let its owning thread back in.
class Locked
{
public:
    explicit Locked(TCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() { lock_.Leave(); }

private:
    TCriticalSection& lock_;
};

// The manager of the composite ancestor levels above node (1 = the parent); null when the
// chain is shorter.
LinkManager* AncestorManager(const Node* node, int levels)
{
    // With levels 2 the loop runs once and ends at the grandparent.
    CompositeNode* ancestor = node ? node->GetParent() : nullptr;
    for (int i = 1; ancestor && i < levels; ++i) {
        ancestor = ancestor->GetParent();
    }
    return ancestor ? ancestor->GetLinkManager() : nullptr;
}

} // namespace

LinkTarget::LinkTarget(Node* node, int scope, const LinkTarget* prototype) : node(node), scope(scope)
{
    if (prototype) {
        id = prototype->id;
        // A refusal is ignored: the local end of a node without a parent finds no manager, but the
        // id stays stored and a later Register can use it.
        Register();
    }
}

LinkTarget::~LinkTarget()
{
    Unregister();
}

bool LinkTarget::SetId(int newId)
{
    if (newId == id) {
        return true;
    }
    // Register refuses an end that is still registered, so the old entry has to go first. It also
    // refuses id 0, so SetId(0) takes the end off the list and returns false.
    Unregister();
    id = newId;
    return Register();
}

bool LinkTarget::Register()
{
    if (registered || id == 0) {
        return false;
    }
    LinkManager* manager = FindManager();
    if (!manager || !manager->AddTarget(this)) {
        return false;
    }
    // Set only now because AddTarget turns away a flagged target; Unregister clears the flag last
    // because RemoveTarget demands it.
    registered = true;
    return true;
}

void LinkTarget::Unregister()
{
    if (!registered) {
        return;
    }
    if (LinkManager* manager = FindManager()) {
        manager->RemoveTarget(this);
        registered = false;
    }
}

// Looked up from the node's present place on each call and not remembered, so Unregister has to
// run while the node still hangs where it was registered.
LinkManager* LinkTarget::FindManager() const
{
    if (!node) {
        return nullptr;
    }
    if (scope == -1) {
        RootNode* root = node->GetRoot();
        return root ? root->GetLinkManager() : nullptr;
    }
    if (scope == 0) {
        return AncestorManager(node, 1);
    }
    return nullptr;
}

bool LinkManager::ApplyAction(Action* /*action*/, bool /*undo*/)
{
    return false;
}

LinkManager* LinkManager::CloneFor(CompositeNode* newOwner) const
{
    return new LinkManager(newOwner);
}

bool LinkManager::AddTarget(LinkTarget* target)
{
    if (!target || target->registered) {
        return false;
    }
    Locked locked(lock);
    if (!assigning) {
        for (LinkTarget* other : targets) {
            // Two ends of one node may share an id, since FindNode returns the same node for
            // either.
            if (other->registered && other->id == target->id && other->node != target->node) {
                return false;
            }
        }
    }
    if (std::find(targets.begin(), targets.end(), target) == targets.end()) {
        targets.push_back(target);
    }
    return true;
}

bool LinkManager::RemoveTarget(LinkTarget* target)
{
    if (!target || !target->registered) {
        return false;
    }
    Locked locked(lock);
    auto it = std::find(targets.begin(), targets.end(), target);
    if (it == targets.end()) {
        return false;
    }
    targets.erase(it);
    return true;
}

Node* LinkManager::FindNode(int id)
{
    Locked locked(lock);
    for (LinkTarget* target : targets) {
        if (target->registered && target->id == id) {
            return target->node;
        }
    }
    return nullptr;
}

int LinkManager::GetTargetCount()
{
    Locked locked(lock);
    return static_cast<int>(targets.size());
}

int LinkManager::GetOrAssignId(Node* node, int scope)
{
    if (!node || !owner) {
        return 0;
    }
    LinkTarget* target = nullptr;
    if (scope >= 0) {
        // The end will pick its manager by its own parent or root, so this check ensures that the
        // id is drawn by the composite that will list it.
        if (node->GetParent() != owner) {
            return 0;
        }
        target = node->GetLocalTarget();
    } else if (scope == -1) {
        if (node->GetRoot() != owner) {
            return 0;
        }
        target = node->GetGlobalTarget();
    } else {
        return 0;
    }
    if (target->IsRegistered()) {
        return target->GetId();
    }
    Locked locked(lock);
    int newId = NewId();
    if (newId == 0) {
        return 0;
    }
    // NewId has just found the id free under the lock still held, so AddTarget can skip its search
    // for duplicates.
    assigning = true;
    bool registered = target->SetId(newId);
    assigning = false;
    return registered ? newId : 0;
}

int LinkManager::NewId()
{
    Locked locked(lock);
    std::uniform_int_distribution<int> draw(kFirstId, kLastDrawnId);
    int id = 0;
    for (int i = 0; i < kDraws; ++i) {
        id = draw(IdGenerator());
        if (!FindNode(id)) {
            return id;
        }
    }
    // The 64-bit counter can step past 0x7FFFFFFF and end the loop, where an int would overflow.
    // If the last draw was 0x7FFFFFFE, one candidate remains, 0x7FFFFFFF. Ids below the last draw
    // are not tried.
    for (int64_t next = static_cast<int64_t>(id) + 1; next <= 0x7FFFFFFF; ++next) {
        if (!FindNode(static_cast<int>(next))) {
            return static_cast<int>(next);
        }
    }
    return 0;
}

bool BaseLink::ApplyAction(Action* /*action*/, bool /*undo*/)
{
    return false;
}

// A null node yields id 0 and leaves the link as it was; SetTargetId(0) is the way to empty it.
int BaseLink::SetTarget(Node* node)
{
    LinkManager* manager = GetManager();
    if (!manager) {
        return 0;
    }
    int id = manager->GetOrAssignId(node, scope);
    if (id != 0) {
        SetTargetId(id);
    }
    return id;
}

Node* BaseLink::GetTarget() const
{
    if (targetId == 0) {
        return nullptr;
    }
    LinkManager* manager = GetManager();
    return manager ? manager->FindNode(targetId) : nullptr;
}

LinkManager* BaseLink::GetManager() const
{
    if (!owner) {
        return nullptr;
    }
    if (scope == -1) {
        RootNode* root = owner->GetRoot();
        return root ? root->GetLinkManager() : nullptr;
    }
    if (scope >= 0) {
        // Scope 0 asks the parent's manager, scope 1 the grandparent's.
        return AncestorManager(owner, scope + 1);
    }
    return nullptr;
}

void BaseLink::SaveToXml(const XML::XMLNodeWrapper& element) const
{
    XML::XMLNodeWrapper target = element;
    target.SetAttributeValue(u"nodeid", HexIdText(static_cast<uint32_t>(targetId)).c_str());
}

bool BaseLink::LoadFromXml(const XML::XMLNodeWrapper& element)
{
    Com::Bstr text;
    bool read = element.GetAttributeValue(u"nodeid", text.Out(), nullptr);
    UnicodeString value = read ? UnicodeString(text.View()) : UnicodeString();
    uint32_t id = 0;
    if (!read || !ReadHexId(value, id)) {
        return false;
    }
    // Only the number is taken over, without looking for its node. "#0" loads successfully as an
    // empty link.
    SetTargetId(static_cast<int>(id));
    return true;
}

UnicodeString HexIdText(uint32_t value)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t buffer[9];
    int length = 0;
    // Digits are filled in from the end of the buffer: 255 puts f at index 8 and f at index 7, and
    // the copy from index 7 gives "#ff". The body runs at least once, so 0 becomes "#0"; 32 bits
    // need at most eight digits.
    do {
        buffer[8 - length++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::u16string text = u"#";
    text.append(buffer + 9 - length, buffer + 9);
    return UnicodeString(text);
}

bool ReadHexId(const UnicodeString& text, uint32_t& value)
{
    const std::u16string& s = text.Std();
    if (s.size() < 2) {
        return false;
    }
    uint64_t result = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        char16_t c = s[i];
        int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
        if (digit < 0) {
            return false;
        }
        result = result * 16 + static_cast<uint64_t>(digit);
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        // The caller's value is written only on success.
        if (result > 0xFFFFFFFFull) {
            return false;
        }
    }
    value = static_cast<uint32_t>(result);
    return true;
}

} // namespace EditorBase
