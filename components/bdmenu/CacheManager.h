#pragma once

// The page resource cache: bounds how many pages of a menu keep their pictures and videos loaded.
// A page is made resident before it is drawn or its background video is encoded; when more pages
// than the capacity are resident, the one that became resident first is unloaded (first in,
// first out: making a resident page resident again does not move it).

#include "components/bdmenu/BluRayMenuInterfaces.h"

#include <mutex>
#include <vector>

namespace BluRayMenu {

class ICacheManager
{
public:
    virtual ~ICacheManager() = default;
    virtual void SetMenu(IBluRayMenuImp* menu) = 0;
    // Forgets the resident pages without unloading them.
    virtual void Clear() = 0;
    virtual void SetEnabled(int enabled) = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void Reserved5(int) = 0;
    virtual void MakeResident(int pageIndex) = 0;
    virtual void Reserved7(int) = 0;
    virtual void Reserved8(int, int) = 0;
    virtual void Reserved9(int) = 0;
    virtual void Reserved10(int) = 0;
    virtual void Reserved11(int) = 0;
    virtual void Reserved12(int, int) = 0;
    virtual void Reserved13(int, int) = 0;
    // The page at pageIndex left the menu: it is unloaded and forgotten; with shift, the later
    // resident pages follow the renumbering.
    virtual void PageRemoved(int pageIndex, int shift) = 0;
    virtual void Reserved15(int) = 0;
    virtual void Reserved16(int, int) = 0;
    virtual bool IsResident(int pageIndex) = 0;
};

class CacheManager : public ICacheManager
{
public:
    CacheManager() = default;
    // The pages are not unloaded.
    ~CacheManager() override = default;
    CacheManager(const CacheManager&) = delete;
    CacheManager& operator=(const CacheManager&) = delete;

    void SetMenu(IBluRayMenuImp* menu) override;
    void Clear() override;
    void SetEnabled(int enabled) override;
    void SetCapacity(int capacity) override;
    void Reserved5(int) override {}
    // Throws Com::ComError(E_OUTOFMEMORY) when the list cannot grow.
    void MakeResident(int pageIndex) override;
    void Reserved7(int) override {}
    void Reserved8(int, int) override {}
    void Reserved9(int) override {}
    void Reserved10(int) override {}
    void Reserved11(int) override {}
    void Reserved12(int, int) override {}
    void Reserved13(int, int) override {}
    void PageRemoved(int pageIndex, int shift) override;
    void Reserved15(int) override {}
    void Reserved16(int, int) override {}
    bool IsResident(int pageIndex) override;

    int GetEnabled() const { return enabled_; }
    int GetCapacity() const { return capacity_; }
    // The resident pages in the order they became resident.
    std::vector<int> ResidentPages() const;

private:
    void Unload(int pageIndex);

    mutable std::recursive_mutex lock_;
    int enabled_ = 1;
    int capacity_ = 10;
    IBluRayMenuImp* menu_ = nullptr;
    std::vector<int> resident_;
};

} // namespace BluRayMenu
