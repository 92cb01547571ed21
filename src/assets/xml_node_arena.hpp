#pragma once
// The memory of one parsed document. Blocks are filled from both ends: nodes and lists (all 8-byte
// aligned) from the bottom, names and texts from the top, so the small strings cost no padding.
#include "assets/xml_node.hpp"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vrn::assets {

class XmlNodeArena
{
public:
    // A new document node with its arena stored in front of it; delete it as any XmlNode.
    static std::unique_ptr<XmlNode> newDocument();

    // The arena of a document made by newDocument.
    static XmlNodeArena& of(XmlNode& document);

    // Frees the blocks and the document in front of which the arena sits.
    static void release(XmlNode* document);

    XmlNode* newElement()
    {
        XmlNode* node = ::new (takeLow(sizeof(XmlNode))) XmlNode;
        node->kind = XmlNode::elementKind;
        node->storage_ = XmlNode::Storage::arenaElement;
        return node;
    }

    // Room for count objects that need no destructor: nothing in the arena is ever destroyed one by one.
    template <class T> T* newArray(size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T> && alignof(T) <= objectAlignment &&
                      sizeof(T) % objectAlignment == 0);
        return static_cast<T*>(takeLow(count * sizeof(T)));
    }

    // Room for count characters; the caller fills them.
    template <class Char> Char* newChars(size_t count)
    {
        static_assert(sizeof(Char) <= 2);
        const size_t bytes = count * sizeof(Char);
        auto top = reinterpret_cast<uintptr_t>(high_);
        if (bytes > top - reinterpret_cast<uintptr_t>(low_) - (top & (alignof(Char) - 1)))
            return static_cast<Char*>(takeLarge(bytes));
        high_ = reinterpret_cast<std::byte*>((top - bytes) & ~uintptr_t{alignof(Char) - 1});
        return reinterpret_cast<Char*>(high_);
    }

    template <class Char> std::basic_string_view<Char> copy(std::basic_string_view<Char> text)
    {
        if (text.empty())
            return {};
        Char* out = newChars<Char>(text.size());
        std::memcpy(out, text.data(), text.size() * sizeof(Char));
        return {out, text.size()};
    }

private:
    static constexpr size_t objectAlignment = alignof(XmlNode);
    static constexpr size_t firstBlock = 4096;
    static constexpr size_t largestBlock = 64 * 1024;

    struct Block
    {
        Block* next;
    };
    static constexpr size_t blockHeader =
        (sizeof(Block) + objectAlignment - 1) / objectAlignment * objectAlignment;
    static constexpr size_t documentOffset();

    void* takeLow(size_t bytes)
    {
        if (bytes > static_cast<size_t>(high_ - low_))
            return takeLarge(bytes);
        void* at = low_;
        low_ += bytes;
        return at;
    }

    // Space that does not fit the current block: a block of its own when it is large, else a fresh block.
    void* takeLarge(size_t bytes);
    Block* newBlock(size_t bytes);

    Block* blocks_ = nullptr;
    std::byte* low_ = nullptr;
    std::byte* high_ = nullptr;
    size_t nextBlock_ = firstBlock;
};

} // namespace vrn::assets
