/*
 * Keeps the indices of the loaded pages in a list ordered by age and calls Load and Unload on the
 * pages as they enter and leave it. The methods here, except Unload, hold the lock for their whole
 * run, calls into the pages included; it is recursive, so a page may call back on the same thread.
 * Until SetMenu has supplied a menu, MakeResident does nothing.
 */
#include "components/bdmenu/CacheManager.h"

#include "platform/com/ComCheck.h"

#include <algorithm>
#include <new>

namespace BluRayMenu {

void CacheManager::SetMenu(IBluRayMenuImp* menu)
{
    std::lock_guard guard(lock_);
    menu_ = menu;
}

void CacheManager::Clear()
{
    std::lock_guard guard(lock_);
    resident_.clear();
    resident_.shrink_to_fit();
}

void CacheManager::SetEnabled(int enabled)
{
    std::lock_guard guard(lock_);
    enabled_ = enabled;
}

void CacheManager::SetCapacity(int capacity)
{
    std::lock_guard guard(lock_);
    capacity_ = capacity;
}

// Both callers already hold the lock. The page is looked up by its index in the menu at this
// moment; an index without a page is ignored.
void CacheManager::Unload(int pageIndex)
{
    if (IBluRayMenuPage* page = menu_ ? menu_->GetPage(pageIndex) : nullptr) {
        page->Unload();
    }
}

void CacheManager::MakeResident(int pageIndex)
{
    std::lock_guard guard(lock_);
    if (!menu_ || std::find(resident_.begin(), resident_.end(), pageIndex) != resident_.end()) {
        return;
    }
    // The check for an empty list keeps front() valid, so even a capacity of 0 admits one page.
    if (!resident_.empty() && static_cast<int>(resident_.size()) >= capacity_) {
        const int oldest = resident_.front();
        Unload(oldest);
        resident_.erase(resident_.begin());
    }
    IBluRayMenuPage* page = menu_->GetPage(pageIndex);
    if (!page) {
        return;
    }
    page->Load();
    try {
        resident_.push_back(pageIndex);
    } catch (const std::bad_alloc&) {
        throw Com::ComError(E_OUTOFMEMORY, u"the page cache cannot grow");
    }
}

void CacheManager::PageRemoved(int pageIndex, int shift)
{
    std::lock_guard guard(lock_);
    const auto found = std::find(resident_.begin(), resident_.end(), pageIndex);
    if (found != resident_.end()) {
        Unload(pageIndex);
        resident_.erase(found);
    }
    // With pages 2, 5 and 7 resident, removing 5 with shift leaves 2 and 6.
    if (shift) {
        for (int& index : resident_) {
            if (index > pageIndex) {
                --index;
            }
        }
    }
}

bool CacheManager::IsResident(int pageIndex)
{
    std::lock_guard guard(lock_);
    return std::find(resident_.begin(), resident_.end(), pageIndex) != resident_.end();
}

std::vector<int> CacheManager::ResidentPages() const
{
    std::lock_guard guard(lock_);
    return resident_;
}

} // namespace BluRayMenu
