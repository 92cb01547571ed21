#include "python/interface_texts.hpp"

#include <mutex>
#include <utility>

namespace vrn::python {

namespace {

// One lock for the three values: each access is a copy of a small object, never a measurement.
std::mutex& textsLock()
{
    static std::mutex lock;
    return lock;
}

struct InterfaceTexts
{
    TextWidthMeasurer width;
    TextHeightMeasurer height;
    std::wstring help;
};

InterfaceTexts& texts()
{
    static InterfaceTexts state;
    return state;
}

} // namespace

void setTextWidthMeasurer(TextWidthMeasurer measurer)
{
    // The old measurer is destroyed outside the lock: it may own what it measured with.
    std::unique_lock lock(textsLock());
    std::swap(texts().width, measurer);
    lock.unlock();
}

void setTextHeightMeasurer(TextHeightMeasurer measurer)
{
    std::unique_lock lock(textsLock());
    std::swap(texts().height, measurer);
    lock.unlock();
}

TextWidthMeasurer textWidthMeasurer()
{
    std::lock_guard lock(textsLock());
    return texts().width;
}

TextHeightMeasurer textHeightMeasurer()
{
    std::lock_guard lock(textsLock());
    return texts().height;
}

std::wstring lastWidgetHelp()
{
    std::lock_guard lock(textsLock());
    return texts().help;
}

void setLastWidgetHelp(std::wstring help)
{
    std::unique_lock lock(textsLock());
    std::swap(texts().help, help);
    lock.unlock();
}

} // namespace vrn::python
