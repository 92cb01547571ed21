/*
 * Abstract calls grouped around one handle. A document's life runs from createHandle through load
 * to destroyHandle; in between, the move calls set the cursor and the text, name and count calls
 * answer for the place it stands at. That position lives behind the handle, so what a read returns
 * depends on the moves made before it. The interface itself holds no data.
 */
#pragma once
// The XML interface (root slot 10): the game core loads its XML files through it and walks them with a
// cursor. Declaration order is slot order (trailing numbers). The copying slots take the capacity of the
// caller's buffer in characters (terminating zero included) and copy nothing that would not fit.
#include "GkForward.h"

#include <cstddef>
#include <string>

// A loaded document with its cursor: made and owned by the engine, an opaque handle to the game core.
class GkXmlHandle
{
protected:
    // Protected, so only a derived class can make or destroy a handle. The destructor is not
    // virtual either, which is why the game core must hand the pointer back through destroyHandle
    // instead of deleting it.
    GkXmlHandle() = default;
    ~GkXmlHandle() = default;
};

// Both sides must be built from the same declaration order: inserting or removing a function
// shifts each later slot. The names are all distinct, and should stay so, because some compilers,
// MSVC among them, group overloads of one name together in the table.
class GkDLLXmlIFaceBase
{
public:
    virtual GkXmlHandle* createHandle() = 0;                                                  // 0
    // Takes the address of the caller's pointer, which lets the implementation change that
    // variable as well as free the object.
    virtual void destroyHandle(GkXmlHandle** handle) = 0;                                     // 1
    virtual void destroyPlaceholder(void** placeholder) = 0;                                  // 2
    virtual void* createPlaceholder() = 0;                                                    // 3
    virtual bool load(GkXmlHandle* handle, const char* name) = 0;                             // 4
    virtual bool writeEmptyText(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0; // 5
    virtual bool moveToPath(GkXmlHandle* handle, const char* path) = 0;                       // 6
    virtual bool moveToFirstNamedSibling(GkXmlHandle* handle, const char* name) = 0;          // 7
    virtual bool moveToNextNamedSibling(GkXmlHandle* handle, const char* name) = 0;           // 8
    virtual bool moveToNextSibling(GkXmlHandle* handle) = 0;                                  // 9
    virtual bool moveToPreviousSibling(GkXmlHandle* handle) = 0;                              // 10
    virtual bool moveToFirstChild(GkXmlHandle* handle) = 0;                                   // 11
    virtual bool moveToNamedChild(GkXmlHandle* handle, const char* name) = 0;                 // 12
    virtual bool moveToParent(GkXmlHandle* handle) = 0;                                       // 13
    virtual bool AddChildNode(GkXmlHandle* handle, const char* name) = 0;                     // 14
    virtual bool AddSiblingNodeBefore(GkXmlHandle* handle, const char* name) = 0;             // 15
    virtual bool AddSiblingNodeAfter(GkXmlHandle* handle, const char* name) = 0;              // 16
    virtual bool WriteXml(GkXmlHandle* handle, const char* file) = 0;                         // 17
    virtual bool SetInsertedNodeAttribute(GkXmlHandle* handle, const char* attribute,
                                          const char* value) = 0;                                      // 18
    virtual int textSize(GkXmlHandle* handle) = 0;                                                     // 19
    // Because the capacity counts the terminating zero, a text of 5 characters needs a capacity of
    // 6.
    virtual bool copyText(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0;                // 20
    // Delivers through a signed int despite the name, so a number above 2147483647 has no direct
    // representation in the result.
    virtual bool textAsUnsigned(GkXmlHandle* handle, int* value) = 0;                                  // 21
    virtual bool textAsFloat(GkXmlHandle* handle, float* value) = 0;                                   // 22
    virtual bool textAsInt(GkXmlHandle* handle, int* value) = 0;                                       // 23
    // Two separate bools: the return value belongs to the call, the text's value arrives through
    // the pointer.
    virtual bool textAsBool(GkXmlHandle* handle, bool* value) = 0;                                     // 24
    // Capacity is in characters, not bytes: for wchar_t buffer[256] pass 256, not sizeof(buffer).
    virtual bool copyWideText(GkXmlHandle* handle, wchar_t* buffer, std::size_t capacity) = 0;         // 25
    virtual bool copyTextSecondSlot(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0;      // 26
    // Passes a standard library object across the module boundary, so both sides need the same
    // library layout and a shared heap.
    virtual bool textAsWideString(GkXmlHandle* handle, std::wstring* value) = 0;                       // 27
    virtual bool textAsString(GkXmlHandle* handle, std::string* value) = 0;                            // 28
    virtual int GetInsertedNodeTextSize(GkXmlHandle* handle) = 0;                                      // 29
    virtual bool GetInsertedNodeText(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0;     // 30
    virtual bool SetInsertedNodeText(GkXmlHandle* handle, const char* text) = 0;                       // 31
    virtual bool copyDataType(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0;            // 32
    virtual bool GetLastInsertedNodeType(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0; // 33
    virtual bool isNodeKindTwo(GkXmlHandle* handle) = 0;                                               // 34
    virtual int countPathNodes(GkXmlHandle* handle, const char* path) = 0;                             // 35
    virtual int countNamedChildren(GkXmlHandle* handle, const char* name) = 0;                         // 36
    virtual int countOtherSiblings(GkXmlHandle* handle) = 0;                                           // 37
    virtual int countChildren(GkXmlHandle* handle) = 0;                                                // 38
    virtual bool copyName(GkXmlHandle* handle, char* buffer, std::size_t capacity) = 0;                // 39
    // These two hold slots 40 and 41 and take no handle.
    virtual bool reserved40() = 0;                                                                     // 40
    virtual void reserved41() = 0;                                                                     // 41

protected:
    GkDLLXmlIFaceBase() = default;
    GkDLLXmlIFaceBase(const GkDLLXmlIFaceBase&) = default;
    GkDLLXmlIFaceBase& operator=(const GkDLLXmlIFaceBase&) = default;
    // Not virtual, so it adds no table entry and the table ends at slot 41.
    ~GkDLLXmlIFaceBase() = default;
};
