/*
 * Hands out memory blocks by handle and keeps them all in one table, which owns both the bytes and
 * their bookkeeping. Every call looks its handle up there under the table's mutex, so an unknown
 * handle is detected without being dereferenced. The mutex covers the table and the lock counts,
 * not the contents of a block, which callers reach through plain pointers.
 */
#include "platform/win/WinGlobalMemory.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block
{
    std::unique_ptr<unsigned char[]> bytes;
    // The size asked for, which can be smaller than the memory behind bytes after a shrink or for
    // a block of 0 bytes.
    SIZE_T size = 0;
    int locks = 0;
};

// Blocks by handle value. Kept in a function-local static so the calls are safe from static
// constructors.
struct BlockTable
{
    std::mutex lock;
    std::unordered_map<uintptr_t, std::unique_ptr<Block>> blocks;
};

BlockTable& Table()
{
    // Never deleted, so the table is still there for calls made from static destructors.
    static BlockTable* table = new BlockTable;
    return *table;
}

uintptr_t Key(HGLOBAL handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    auto block = std::make_unique<Block>();
    // At least one byte, so every block has an address of its own.
    block->bytes.reset(new (std::nothrow) unsigned char[dwBytes > 0 ? dwBytes : 1]);
    if (!block->bytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (uFlags & GMEM_ZEROINIT) {
        std::memset(block->bytes.get(), 0, dwBytes > 0 ? dwBytes : 1);
    }
    block->size = dwBytes;
    // A fixed block is named by its bytes; a moveable one by its bookkeeping record, an address
    // no fixed block can have.
    const uintptr_t key = (uFlags & GMEM_MOVEABLE) ? reinterpret_cast<uintptr_t>(block.get())
                                                   : reinterpret_cast<uintptr_t>(block->bytes.get());
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    // The key had to be taken before this move, which empties block. The record itself stays at
    // its address, so a moveable handle remains valid while the map grows.
    table.blocks[key] = std::move(block);
    return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    // Erasing the entry frees the bytes and the record, whatever the lock count. Null is an
    // unknown handle too: it returns null like a success, and only the last error tells them
    // apart.
    if (table.blocks.erase(Key(hMem)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second->locks;
    return it->second->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second->locks > 0) {
        --it->second->locks;
    }
    // FALSE stands for both an unknown handle and a last lock released, so the error is cleared to
    // let callers tell them apart. After two locks, the first unlock gives TRUE and the second
    // FALSE.
    SetLastError(ERROR_SUCCESS);
    return it->second->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return it->second->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    BlockTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.blocks.find(Key(hMem));
    if (it == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block& block = *it->second;
    // Only a fixed block has its own byte address as its handle, so no flag needs to be stored.
    const bool fixed = Key(hMem) == reinterpret_cast<uintptr_t>(block.bytes.get());
    // Growth is measured against the recorded size, not the memory held: a fixed block shrunk from
    // 100 to 10 bytes cannot grow back to 50.
    if (dwBytes > block.size) {
        if (fixed || block.locks > 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Allocated beside the old bytes, so a failure leaves the block as it was.
        std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[dwBytes]);
        if (!bytes) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::memcpy(bytes.get(), block.bytes.get(), block.size);
        if (uFlags & GMEM_ZEROINIT) {
            std::memset(bytes.get() + block.size, 0, dwBytes - block.size);
        }
        block.bytes = std::move(bytes);
    }
    // A shrink changes only this number and keeps the memory. A size of 0 does not free the block.
    block.size = dwBytes;
    return hMem;
}
