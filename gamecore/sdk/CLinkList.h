#pragma once
// The SDK's intrusive doubly linked list. The game core walks and fills lists that the engine owns (the
// unit and city selections, trade offers) through the node pointers, so both sides share this layout:
// list {table pointer, count, head, tail}; node {table pointer, data, next, previous}.
#include "GkTypes.h"

template <typename T> class CLLNode
{
public:
    explicit CLLNode(const T& data) : m_data(data) {}
    virtual ~CLLNode() = default;

    T m_data;
    CLLNode* m_pNext = nullptr;
    CLLNode* m_pPrev = nullptr;
};

template <typename T> class CLinkList
{
public:
    CLinkList() = default;
    CLinkList(const CLinkList& other) { copyFrom(other); }
    CLinkList& operator=(const CLinkList& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    virtual ~CLinkList() { clear(); }

    void clear()
    {
        while (m_pHead)
            deleteNode(m_pHead);
    }

    void insertAtEnd(const T& data)
    {
        auto* node = new CLLNode<T>(data);
        node->m_pPrev = m_pTail;
        if (m_pTail)
            m_pTail->m_pNext = node;
        else
            m_pHead = node;
        m_pTail = node;
        ++m_iLength;
    }

    void insertAtBeginning(const T& data)
    {
        auto* node = new CLLNode<T>(data);
        node->m_pNext = m_pHead;
        if (m_pHead)
            m_pHead->m_pPrev = node;
        else
            m_pTail = node;
        m_pHead = node;
        ++m_iLength;
    }

    // Unlinks and deletes the node; returns the node that followed it.
    CLLNode<T>* deleteNode(CLLNode<T>* node)
    {
        CLLNode<T>* next = node->m_pNext;
        if (node->m_pPrev)
            node->m_pPrev->m_pNext = next;
        else
            m_pHead = next;
        if (next)
            next->m_pPrev = node->m_pPrev;
        else
            m_pTail = node->m_pPrev;
        delete node;
        --m_iLength;
        return next;
    }

    CLLNode<T>* head() const { return m_pHead; }
    CLLNode<T>* tail() const { return m_pTail; }
    CLLNode<T>* next(CLLNode<T>* node) const { return node->m_pNext; }
    CLLNode<T>* prev(CLLNode<T>* node) const { return node->m_pPrev; }
    int getLength() const { return m_iLength; }

protected:
    void copyFrom(const CLinkList& other)
    {
        for (CLLNode<T>* node = other.m_pHead; node; node = node->m_pNext)
            insertAtEnd(node->m_data);
    }

    int m_iLength = 0;
    CLLNode<T>* m_pHead = nullptr;
    CLLNode<T>* m_pTail = nullptr;
};

static_assert(sizeof(CLinkList<IDInfo>) == 32);
static_assert(sizeof(CLLNode<IDInfo>) == 32);
static_assert(sizeof(CLLNode<TradeData>) == 40);
