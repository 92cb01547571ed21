// A build of vrncore for the play bench that measures the main thread's own work apart from the Vulkan
// driver's. The driver entry points the render device calls while it draws, uploads and presents are wrapped
// at link time (see CMakeLists.txt):
// - the command recording (every vkCmd* call, some two thousand a frame) is dropped, so that it costs
//   nothing: a clock read around each of them would cost about as much as the recording itself;
// - the other calls (descriptor sets, submits, fences, memory, a few hundred a frame) go to the driver,
//   each timed with the calling thread's CPU clock;
// and vrn::threadCpuSeconds() answers the thread's CPU less the time inside those timed calls. The play
// loop's figure "ms of the main thread's CPU" then counts our own work only. The pictures are empty (the
// bench reads no pixels). The clock reads around the timed calls fall half on either side, so our own
// figure carries about one read per timed call: it errs high, never low.
#include <ctime>
#include <vulkan/vulkan.h>

namespace {

// One accumulator links the two halves of the measurement: each timed wrapper holds a DriverCall
// for the length of its driver call, the destructor adds the elapsed CPU to driverSeconds, and the
// wrapped thread clock subtracts that total from the real reading. The total is thread_local
// because the clock is per thread too, so the driver time of one thread is not taken off another's
// figure. It only grows and is not reset between frames, which keeps differences between two
// readings on one thread correct. Dropped calls touch neither the clock nor the total.
thread_local double driverSeconds = 0;

// Reads the calling thread's CPU time in seconds; 2 s and 500,000,000 ns come back as 2.5. This
// clock stands still while the thread sleeps, so a vkWaitForFences that blocks for 10 ms but runs
// for 0.1 ms adds about 0.1 ms to driverSeconds. A wall clock here would subtract waiting that the
// thread's CPU figure does not contain.
double cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A scope guard around one driver call. The destructor runs after the return expression has been
// evaluated, so the whole call lies between the two readings, and one macro body serves calls that
// return VkResult and calls that return nothing. With a start of 1.200 s and an end of 1.203 s it
// adds 0.003 s. Guards must not nest on a thread, as the inner span would be added twice; the
// wrappers keep to this by calling the __real_ function directly.
struct DriverCall
{
    DriverCall() : start(cpuNow()) {}
    ~DriverCall() { driverSeconds += cpuNow() - start; }
    // A copy would run a destructor of its own and add the same span a second time, so copying and
    // assignment are ruled out.
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;
    // CPU seconds of the constructing thread. The guard has to be destroyed on that same thread,
    // because the end reading and the total it feeds both belong to whichever thread runs the
    // destructor.
    double start;
};

// Gives the parameters of a dropped call a use, so that they raise no unused-parameter warnings.
// They are bound by reference and no pointer among them is followed, so the empty body leaves
// nothing to execute. The macro passes its list with the parentheses included, which is why
// "ignore arguments" expands to a complete call such as ignore (commandBuffer).
template <typename... Arguments> void ignore(const Arguments&...)
{}

} // namespace

// vrn::threadCpuSeconds() (a changed signature fails the link).
extern "C" double __real__ZN3vrn8platform16threadCpuSecondsEv();
// Linker wrapping works on symbol names, so the C++ function is named here by its mangled form,
// and extern "C" keeps the compiler from mangling it again. Wrapped references to the function
// arrive here, while the __real_ name leads to the original. The return type is not part of this
// mangled name, so a change to it would still link and has to be followed here by hand.
extern "C" double __wrap__ZN3vrn8platform16threadCpuSecondsEv()
{
    // Both terms belong to the calling thread. With 10.0 ms of CPU used and 3.5 ms of it inside
    // timed calls, the answer is 6.5 ms; a thread that has made no timed call subtracts 0.
    return __real__ZN3vrn8platform16threadCpuSecondsEv() - driverSeconds;
}

// The __real_ names reach the loader's own entry points.
#define VRN_TIMED(result, name, parameters, arguments)                                                       \
    extern "C" result VKAPI_CALL __real_##name parameters;                                                   \
    extern "C" result VKAPI_CALL __wrap_##name parameters                                                    \
    {                                                                                                        \
        const DriverCall call;                                                                               \
        return __real_##name arguments;                                                                      \
    }
// Defines a wrapper that returns without reaching the driver, so no __real_ function is declared.
// It suits void entry points only: one that returns VkResult would have to invent a result. The
// drops also belong together, since a vkCmdEndRendering passed on after its vkCmdBeginRendering
// was dropped would break Vulkan's pairing rule. vkBeginCommandBuffer and vkEndCommandBuffer are
// timed rather than dropped, so the driver still sees command buffers opened and closed properly,
// with none of the dropped commands inside.
#define VRN_DROPPED(name, parameters, arguments)                                                             \
    extern "C" void VKAPI_CALL __wrap_##name parameters                                                      \
    {                                                                                                        \
        ignore arguments;                                                                                    \
    }

// Each use lists the parameters twice, first as a declaration and then as the bare names to
// forward. The two lists must keep the same order: swapping two names of one type, such as two
// uint32_t counts, would compile and pass wrong values on. The signature must also match the
// Vulkan header, because extern "C" symbols carry no types for the linker to check. Submits reach
// the driver even though the recording was dropped, so their fences and semaphores are still
// signalled and later waits can finish. The void entries rely on C++ allowing a void function to
// return a void expression.
VRN_TIMED(VkResult, vkQueueSubmit,
          (VkQueue queue, uint32_t submitCount, const VkSubmitInfo* pSubmits, VkFence fence),
          (queue, submitCount, pSubmits, fence))
VRN_TIMED(VkResult, vkQueuePresentKHR, (VkQueue queue, const VkPresentInfoKHR* pPresentInfo),
          (queue, pPresentInfo))
VRN_TIMED(VkResult, vkAcquireNextImageKHR,
          (VkDevice device, VkSwapchainKHR swapchain, uint64_t timeout, VkSemaphore semaphore, VkFence fence,
           uint32_t* pImageIndex),
          (device, swapchain, timeout, semaphore, fence, pImageIndex))
VRN_TIMED(VkResult, vkQueueWaitIdle, (VkQueue queue), (queue))
VRN_TIMED(VkResult, vkDeviceWaitIdle, (VkDevice device), (device))
VRN_TIMED(void, vkUpdateDescriptorSets,
          (VkDevice device, uint32_t descriptorWriteCount, const VkWriteDescriptorSet* pDescriptorWrites,
           uint32_t descriptorCopyCount, const VkCopyDescriptorSet* pDescriptorCopies),
          (device, descriptorWriteCount, pDescriptorWrites, descriptorCopyCount, pDescriptorCopies))
VRN_TIMED(VkResult, vkAllocateDescriptorSets,
          (VkDevice device, const VkDescriptorSetAllocateInfo* pAllocateInfo,
           VkDescriptorSet* pDescriptorSets),
          (device, pAllocateInfo, pDescriptorSets))
VRN_TIMED(VkResult, vkResetDescriptorPool,
          (VkDevice device, VkDescriptorPool descriptorPool, VkDescriptorPoolResetFlags flags),
          (device, descriptorPool, flags))
VRN_TIMED(VkResult, vkResetCommandPool,
          (VkDevice device, VkCommandPool commandPool, VkCommandPoolResetFlags flags),
          (device, commandPool, flags))
VRN_TIMED(VkResult, vkAllocateCommandBuffers,
          (VkDevice device, const VkCommandBufferAllocateInfo* pAllocateInfo,
           VkCommandBuffer* pCommandBuffers),
          (device, pAllocateInfo, pCommandBuffers))
VRN_TIMED(VkResult, vkBeginCommandBuffer,
          (VkCommandBuffer commandBuffer, const VkCommandBufferBeginInfo* pBeginInfo),
          (commandBuffer, pBeginInfo))
VRN_TIMED(VkResult, vkEndCommandBuffer, (VkCommandBuffer commandBuffer), (commandBuffer))
VRN_TIMED(VkResult, vkWaitForFences,
          (VkDevice device, uint32_t fenceCount, const VkFence* pFences, VkBool32 waitAll, uint64_t timeout),
          (device, fenceCount, pFences, waitAll, timeout))
VRN_TIMED(VkResult, vkResetFences, (VkDevice device, uint32_t fenceCount, const VkFence* pFences),
          (device, fenceCount, pFences))
VRN_TIMED(VkResult, vkGetFenceStatus, (VkDevice device, VkFence fence), (device, fence))
VRN_TIMED(VkResult, vkMapMemory,
          (VkDevice device, VkDeviceMemory memory, VkDeviceSize offset, VkDeviceSize size,
           VkMemoryMapFlags flags, void** ppData),
          (device, memory, offset, size, flags, ppData))
VRN_TIMED(VkResult, vkAllocateMemory,
          (VkDevice device, const VkMemoryAllocateInfo* pAllocateInfo,
           const VkAllocationCallbacks* pAllocator, VkDeviceMemory* pMemory),
          (device, pAllocateInfo, pAllocator, pMemory))
VRN_TIMED(void, vkFreeMemory,
          (VkDevice device, VkDeviceMemory memory, const VkAllocationCallbacks* pAllocator),
          (device, memory, pAllocator))
VRN_TIMED(VkResult, vkCreateBuffer,
          (VkDevice device, const VkBufferCreateInfo* pCreateInfo, const VkAllocationCallbacks* pAllocator,
           VkBuffer* pBuffer),
          (device, pCreateInfo, pAllocator, pBuffer))
VRN_TIMED(void, vkDestroyBuffer, (VkDevice device, VkBuffer buffer, const VkAllocationCallbacks* pAllocator),
          (device, buffer, pAllocator))
VRN_TIMED(VkResult, vkBindBufferMemory,
          (VkDevice device, VkBuffer buffer, VkDeviceMemory memory, VkDeviceSize memoryOffset),
          (device, buffer, memory, memoryOffset))
VRN_TIMED(void, vkGetBufferMemoryRequirements,
          (VkDevice device, VkBuffer buffer, VkMemoryRequirements* pMemoryRequirements),
          (device, buffer, pMemoryRequirements))
VRN_TIMED(VkResult, vkCreateImage,
          (VkDevice device, const VkImageCreateInfo* pCreateInfo, const VkAllocationCallbacks* pAllocator,
           VkImage* pImage),
          (device, pCreateInfo, pAllocator, pImage))
VRN_TIMED(void, vkDestroyImage, (VkDevice device, VkImage image, const VkAllocationCallbacks* pAllocator),
          (device, image, pAllocator))
VRN_TIMED(VkResult, vkBindImageMemory,
          (VkDevice device, VkImage image, VkDeviceMemory memory, VkDeviceSize memoryOffset),
          (device, image, memory, memoryOffset))
VRN_TIMED(void, vkGetImageMemoryRequirements,
          (VkDevice device, VkImage image, VkMemoryRequirements* pMemoryRequirements),
          (device, image, pMemoryRequirements))
VRN_TIMED(VkResult, vkCreateImageView,
          (VkDevice device, const VkImageViewCreateInfo* pCreateInfo, const VkAllocationCallbacks* pAllocator,
           VkImageView* pView),
          (device, pCreateInfo, pAllocator, pView))
VRN_TIMED(void, vkDestroyImageView,
          (VkDevice device, VkImageView imageView, const VkAllocationCallbacks* pAllocator),
          (device, imageView, pAllocator))

VRN_DROPPED(vkCmdPipelineBarrier,
            (VkCommandBuffer commandBuffer, VkPipelineStageFlags srcStageMask,
             VkPipelineStageFlags dstStageMask, VkDependencyFlags dependencyFlags,
             uint32_t memoryBarrierCount, const VkMemoryBarrier* pMemoryBarriers,
             uint32_t bufferMemoryBarrierCount, const VkBufferMemoryBarrier* pBufferMemoryBarriers,
             uint32_t imageMemoryBarrierCount, const VkImageMemoryBarrier* pImageMemoryBarriers),
            (commandBuffer, srcStageMask, dstStageMask, dependencyFlags, memoryBarrierCount, pMemoryBarriers,
             bufferMemoryBarrierCount, pBufferMemoryBarriers, imageMemoryBarrierCount, pImageMemoryBarriers))
VRN_DROPPED(vkCmdCopyBufferToImage,
            (VkCommandBuffer commandBuffer, VkBuffer srcBuffer, VkImage dstImage,
             VkImageLayout dstImageLayout, uint32_t regionCount, const VkBufferImageCopy* pRegions),
            (commandBuffer, srcBuffer, dstImage, dstImageLayout, regionCount, pRegions))
VRN_DROPPED(vkCmdCopyBuffer,
            (VkCommandBuffer commandBuffer, VkBuffer srcBuffer, VkBuffer dstBuffer, uint32_t regionCount,
             const VkBufferCopy* pRegions),
            (commandBuffer, srcBuffer, dstBuffer, regionCount, pRegions))
VRN_DROPPED(vkCmdCopyImageToBuffer,
            (VkCommandBuffer commandBuffer, VkImage srcImage, VkImageLayout srcImageLayout,
             VkBuffer dstBuffer, uint32_t regionCount, const VkBufferImageCopy* pRegions),
            (commandBuffer, srcImage, srcImageLayout, dstBuffer, regionCount, pRegions))
VRN_DROPPED(vkCmdBeginRendering, (VkCommandBuffer commandBuffer, const VkRenderingInfo* pRenderingInfo),
            (commandBuffer, pRenderingInfo))
VRN_DROPPED(vkCmdSetViewport,
            (VkCommandBuffer commandBuffer, uint32_t firstViewport, uint32_t viewportCount,
             const VkViewport* pViewports),
            (commandBuffer, firstViewport, viewportCount, pViewports))
VRN_DROPPED(vkCmdSetScissor,
            (VkCommandBuffer commandBuffer, uint32_t firstScissor, uint32_t scissorCount,
             const VkRect2D* pScissors),
            (commandBuffer, firstScissor, scissorCount, pScissors))
VRN_DROPPED(vkCmdBindPipeline,
            (VkCommandBuffer commandBuffer, VkPipelineBindPoint pipelineBindPoint, VkPipeline pipeline),
            (commandBuffer, pipelineBindPoint, pipeline))
VRN_DROPPED(vkCmdBindVertexBuffers,
            (VkCommandBuffer commandBuffer, uint32_t firstBinding, uint32_t bindingCount,
             const VkBuffer* pBuffers, const VkDeviceSize* pOffsets),
            (commandBuffer, firstBinding, bindingCount, pBuffers, pOffsets))
VRN_DROPPED(vkCmdBindIndexBuffer,
            (VkCommandBuffer commandBuffer, VkBuffer buffer, VkDeviceSize offset, VkIndexType indexType),
            (commandBuffer, buffer, offset, indexType))
VRN_DROPPED(vkCmdBindDescriptorSets,
            (VkCommandBuffer commandBuffer, VkPipelineBindPoint pipelineBindPoint, VkPipelineLayout layout,
             uint32_t firstSet, uint32_t descriptorSetCount, const VkDescriptorSet* pDescriptorSets,
             uint32_t dynamicOffsetCount, const uint32_t* pDynamicOffsets),
            (commandBuffer, pipelineBindPoint, layout, firstSet, descriptorSetCount, pDescriptorSets,
             dynamicOffsetCount, pDynamicOffsets))
VRN_DROPPED(vkCmdDrawIndexed,
            (VkCommandBuffer commandBuffer, uint32_t indexCount, uint32_t instanceCount, uint32_t firstIndex,
             int32_t vertexOffset, uint32_t firstInstance),
            (commandBuffer, indexCount, instanceCount, firstIndex, vertexOffset, firstInstance))
VRN_DROPPED(vkCmdDraw,
            (VkCommandBuffer commandBuffer, uint32_t vertexCount, uint32_t instanceCount,
             uint32_t firstVertex, uint32_t firstInstance),
            (commandBuffer, vertexCount, instanceCount, firstVertex, firstInstance))
VRN_DROPPED(vkCmdEndRendering, (VkCommandBuffer commandBuffer), (commandBuffer))
VRN_DROPPED(vkCmdBlitImage,
            (VkCommandBuffer commandBuffer, VkImage srcImage, VkImageLayout srcImageLayout, VkImage dstImage,
             VkImageLayout dstImageLayout, uint32_t regionCount, const VkImageBlit* pRegions,
             VkFilter filter),
            (commandBuffer, srcImage, srcImageLayout, dstImage, dstImageLayout, regionCount, pRegions,
             filter))
