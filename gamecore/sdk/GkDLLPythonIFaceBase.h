#pragma once
// The Python host (root slot 12): the game core calls the game's scripts through it. Declaration order is
// slot order (trailing numbers). The args object of slots 4-11 is handed over: the slot releases it.
#include "GkForward.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GkDLLPythonIFaceBase
{
public:
    virtual bool isInitialized() = 0;                                     // 0
    virtual const char* storedName() = 0;                                 // 1
    virtual PyObject* makeArgumentTuple(PyObject** items, int count) = 0; // 2
    virtual bool moduleExists(const char* module, bool load) = 0;         // 3
    virtual bool callFloatList(const char* module, const char* function, PyObject* args,
                               std::vector<float>* values) = 0; // 4
    // Copies at most `capacity` values; *count is the number copied.
    virtual bool callIntArray(const char* module, const char* function, PyObject* args, int* values,
                              std::size_t capacity, int* count) = 0; // 5
    virtual bool callIntList(const char* module, const char* function, PyObject* args,
                             std::vector<int>* values) = 0; // 6
    virtual bool callBytes(const char* module, const char* function, PyObject* args,
                           std::vector<std::uint8_t>* bytes) = 0; // 7
    virtual bool callWideString(const char* module, const char* function, PyObject* args,
                                std::wstring* text) = 0; // 8
    virtual bool callString(const char* module, const char* function, PyObject* args,
                            std::string* text) = 0;                                                   // 9
    virtual bool callLong(const char* module, const char* function, PyObject* args, int* result) = 0; // 10
    virtual bool call(const char* module, const char* function, PyObject* args) = 0;                  // 11
    virtual bool callWithInt(const char* module, const char* function, int value, int* result) = 0;   // 12
    virtual bool defaultImplAllowed() = 0;                                                            // 13

protected:
    GkDLLPythonIFaceBase() = default;
    GkDLLPythonIFaceBase(const GkDLLPythonIFaceBase&) = default;
    GkDLLPythonIFaceBase& operator=(const GkDLLPythonIFaceBase&) = default;
    ~GkDLLPythonIFaceBase() = default;
};
