// The helper on the tests' own driver: the dma-buf export path, and every handle check. The driver
// aborts on any handle it did not hand out, so a request that slips past the helper's tables ends
// the helper with SIGABRT instead of an answer.

#include "harness.hpp"
#include "korvo/testing/scratch.hpp"
#include "test_driver/test_driver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace korvo::host_vulkan::harness {
namespace {

// Each test drives a helper process with request packets and judges it by the replies, the text it
// logged and, in several tests, the call log that the driver writes into the fixture's directory.
// The fixture builds the environment and starts the helper; harness functions then set up an
// instance, device, queue and command pool as a chain, and the tests add images and recorded
// clears on top. Handles come back in replies and go into later requests, so the order of requests
// is part of what is tested. Finish ends the session and yields the exit status and the whole log.
constexpr std::int32_t kInitFailed = -3;
// Failures injected into the driver carry this code. A reply with it shows that the driver's
// result was passed on, since the helper answers its own refusals with kInitFailed.
constexpr std::int32_t kOutOfDeviceMemory = -2;

// GoogleTest builds a new fixture for each test, so driver logs of different tests don't mix.
// Several Start calls within one test do share the same log path.
class TestDriver : public ::testing::Test {
 protected:
  // The settings go in after the defaults as further NAME=value entries. DriverLog reads the path
  // set here, so the two have to name the same file.
  Helper Start(std::vector<std::string> settings = {}) {
    // Inside the fixture the bare name TestDriver means the class itself; the qualification
    // reaches the harness function of that name.
    std::vector<std::string> env = DriverEnv(harness::TestDriver());
    env.push_back("KORVO_TEST_DRIVER_LOG=" + (dir_.path / "driver.log").string());
    env.insert(env.end(), settings.begin(), settings.end());
    return Helper::Start(env);
  }
  // Reads the file afresh on each call, so it can be used while the helper is still running. If
  // the driver has written no file yet, the open fails, nothing is copied and the result is an
  // empty string.
  std::string DriverLog() const {
    std::ifstream in(dir_.path / "driver.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // As a fixture member it outlives the helpers, which are locals of the test bodies and write
  // their driver log here.
  korvo::testing::TempDir dir_;
};

// Exports the same memory twice before anything is drawn, then clears the image and looks for the
// colour through both descriptors.
TEST_F(TestDriver, ExportsTheClearedImageAsDmaBuf) {
  Helper helper = Start();
  std::optional<Chain> chain = MakeChain(helper);
  ASSERT_TRUE(chain.has_value()) << helper.Log();
  Reply properties = helper.Call(request::GetPhysicalDeviceProperties(chain->physical_device));
  // Bytes 0 to 7 of a reply hold the operation, a reserved half and the result, so the payload
  // starts at 8: here the vendor id, with a number that tells the devices apart at 12 and the
  // NUL-terminated name from 16.
  EXPECT_EQ(properties.U32(8), test_driver::kVendorId);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(properties.bytes.data() + 16)), "korvo test driver 0");

  std::optional<Image> image = MakeImage(helper, chain->device, 16, 3);
  ASSERT_TRUE(image.has_value()) << helper.Log();
  // A row of 16 pixels needs 16 × 4 = 64 bytes, which the driver pads to 256. A pitch worked out
  // from the width would be 64 and fail here.
  EXPECT_EQ(image->row_pitch, test_driver::kRowAlignment);

  // Counted after the image exists and before the first export, so that a difference later can
  // come only from the exports.
  const std::size_t descriptors_before = helper.OpenDescriptors();
  Reply first = helper.Call(request::ExportDmaBuf(chain->device, image->memory));
  Reply second = helper.Call(request::ExportDmaBuf(chain->device, image->memory));
  ASSERT_EQ(first.result(), 0) << helper.Log();
  ASSERT_EQ(second.result(), 0);
  ASSERT_EQ(first.fds.size(), 1u);
  ASSERT_EQ(second.fds.size(), 1u);
  EXPECT_NE(first.fds[0].get(), second.fds[0].get());
  // The round trip puts the count below after the end of the export request; counting straight
  // after the second reply could still see the descriptor open.
  helper.Call(request::Hello());  // the helper closes its copy after replying
  EXPECT_EQ(helper.OpenDescriptors(), descriptors_before) << "the helper kept its copy of the descriptor";

  Reply recorded =
      helper.Call(request::RecordClearColor(chain->device, chain->pool, image->image, {0.0f, 1.0f, 0.0f, 1.0f}));
  ASSERT_EQ(recorded.result(), 0) << helper.Log();
  ASSERT_EQ(helper.Call(request::SubmitAndWait(chain->queue, recorded.U64(8))).result(), 0);
  // The descriptors are older than the clear, so finding its colour through both shows that they
  // share the image's memory and hold no copy made at export. The floats 0, 1, 0, 1 become the
  // bytes 0, 255, 0, 255. Reading may start at once because the submission has been waited for.
  for (const Reply* exported : {&first, &second}) {
    for (const auto& pixel : ReadPixels(exported->fds[0].get(), image->row_pitch, 16, 3)) {
      ASSERT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    }
  }
  // The session has to end before the driver log is compared, because the destroy lines at its end
  // are written during the helper's teardown.
  EXPECT_EQ(helper.Finish().log, "");
  // Device-local memory is preferred; the clear is released to the external reader.
  EXPECT_EQ(DriverLog(),
            "vkCreateImage 16x3\n"
            "vkAllocateMemory type=1 dma-buf=yes\n"
            "vkGetMemoryFdKHR dma-buf=yes\n"
            "vkGetMemoryFdKHR dma-buf=yes\n"
            "vkCmdPipelineBarrier layout=0->7 family=4294967295->4294967295\n"
            "vkCmdPipelineBarrier layout=7->6 family=0->4294967294\n"
            // What the client left behind goes at the end, children before their device.
            "vkDestroyCommandPool\n"
            "vkDestroyImage\n"
            "vkFreeMemory\n"
            "vkDestroyDevice\n"
            "vkDestroyInstance\n");
}

// With ten devices the helper answers success with a count of 8 and notes the cut in its log, so a
// client sees no error. With none, the count stays 0 and the result is the failure.
TEST_F(TestDriver, CapsTheListOfPhysicalDevices) {
  struct Case {
    const char* devices;
    std::int32_t result;
    std::uint32_t count;
    std::string log;
  } cases[] = {
      {"10", 0, 8,
       "korvo_host_vulkan_helper: ENUMERATE_PHYSICAL_DEVICES truncating: loader has 10 devices, wire cap is 8\n"},
      // With no device on any driver the loader itself fails the count, and that result is passed on.
      {"0", kInitFailed, 0, "korvo_host_vulkan_helper: vkEnumeratePhysicalDevices (count) returned -3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices);
    Helper helper = Start({std::string("KORVO_TEST_DRIVER_PHYSICAL_DEVICES=") + c.devices});
    Reply instance = helper.Call(request::CreateInstance());
    ASSERT_EQ(instance.result(), 0) << helper.Log();
    Reply devices = helper.Call(request::EnumeratePhysicalDevices(instance.U64(8)));
    // The reply has the same size whatever the count: 16 bytes up to the first handle and 8 slots
    // of 8 bytes, 16 + 64 = 80.
    EXPECT_EQ(devices.bytes.size(), 80u);
    EXPECT_EQ(devices.result(), c.result);
    ASSERT_EQ(devices.U32(8), c.count);
    std::set<std::uint32_t> ids;  // in the loader's order, which is its own
    for (std::uint32_t i = 0; i < c.count; ++i) {
      // Slot i lies at 16 + 8 × i, so the last one, i = 7, is at 72 and ends with the reply at 80.
      Reply properties = helper.Call(request::GetPhysicalDeviceProperties(devices.U64(16 + 8 * i)));
      ids.insert(properties.U32(12));
    }
    // A set drops duplicates, so an equal size means that no device was listed twice.
    EXPECT_EQ(ids.size(), c.count);
    // Unused slots must be zero so that a client can't take leftover bytes for a handle. With ten
    // devices the loop has nothing to check; with none it covers all eight slots.
    for (std::uint32_t slot = c.count; slot < 8; ++slot) EXPECT_EQ(devices.U64(16 + 8 * slot), 0u);
    EXPECT_EQ(helper.Finish().log, c.log);
  }
}

// Two devices live side by side, and the image, its memory and the command buffer belong to the
// first. Handing them to the second checks that a handle is looked up under its own device, not
// merely that it exists somewhere.
TEST_F(TestDriver, RefusesHandlesItNeverGaveOutOrThatBelongElsewhere) {
  Helper helper = Start();
  std::optional<Chain> a = MakeChain(helper);
  ASSERT_TRUE(a.has_value()) << helper.Log();
  std::optional<Chain> b = MakeSiblingDevice(helper, *a);
  ASSERT_TRUE(b.has_value()) << helper.Log();
  std::optional<Image> image = MakeImage(helper, a->device, 4, 4);
  ASSERT_TRUE(image.has_value());
  Reply recorded = helper.Call(request::RecordClearColor(a->device, a->pool, image->image, {1, 1, 1, 1}));
  ASSERT_EQ(recorded.result(), 0);
  // Stays unsubmitted through the whole table. It is good for one submission, and the check after
  // the loop needs that one.
  const Handle cb = recorded.U64(8);
  // Nonzero, so it gets past the null checks, which have messages of their own, and reaches the
  // table lookups.
  const Handle bogus = 0x7f00dead0000;

  // The line is only a part of the expected message where the rest holds handles that vary between
  // runs; an empty line marks the one request that is answered with 0. Limits are tried one step
  // beyond: with 2 queue families index 2 is out of range, while family 1 exists but the device
  // has no queue from it, and a height of 2048 + 1 = 2049 is too large.
  struct Case {
    Packet packet;
    std::string line;
  } cases[] = {
      {request::DestroyInstance(bogus), ""},  // answered 0: the instance is simply not there
      {request::EnumeratePhysicalDevices(bogus), "ENUMERATE_PHYSICAL_DEVICES for unknown instance 0x7f00dead0000"},
      {request::GetPhysicalDeviceProperties(bogus), "GET_PHYSICAL_DEVICE_PROPERTIES for unknown physical device 0x7f00dead0000"},
      {request::CreateDevice(bogus, 0, kMemoryFdExtensions), "CREATE_DEVICE for unknown physical device 0x7f00dead0000"},
      {request::CreateDevice(a->physical_device, 2, kMemoryFdExtensions), "CREATE_DEVICE: queue family 2 out of range (2 families)"},
      {request::GetDeviceQueue(bogus, 0, 0), "GET_DEVICE_QUEUE for unknown device 0x7f00dead0000"},
      {request::GetDeviceQueue(a->device, 1, 0), "has no queue family=1 index=0"},
      {request::GetDeviceQueue(a->device, 0, 1), "has no queue family=0 index=1"},
      {request::CreateDmaBufColorImage(bogus, 4, 4), "CREATE_DMA_BUF_COLOR_IMAGE for unknown device 0x7f00dead0000"},
      {request::CreateDmaBufColorImage(a->device, 0, 16), "CREATE_DMA_BUF_COLOR_IMAGE: zero-sized image (0x16)"},
      {request::CreateDmaBufColorImage(a->device, 1, test_driver::kMaxImageDimension + 1),
       "CREATE_DMA_BUF_COLOR_IMAGE: image too large (1x2049, max 2048x2048)"},
      {request::DestroyImage(bogus, image->image), "DESTROY_IMAGE for unknown device 0x7f00dead0000"},
      {request::DestroyImage(a->device, bogus), "DESTROY_IMAGE for unknown image 0x7f00dead0000"},
      {request::DestroyImage(b->device, image->image), "DESTROY_IMAGE for unknown image"},
      {request::FreeMemory(bogus, image->memory), "FREE_MEMORY for unknown device 0x7f00dead0000"},
      {request::FreeMemory(b->device, image->memory), "FREE_MEMORY for unknown memory"},
      {request::ExportDmaBuf(bogus, image->memory),
       "EXPORT_DMA_BUF: device 0x7f00dead0000 has no vkGetMemoryFdKHR — was VK_KHR_external_memory_fd enabled?"},
      {request::ExportDmaBuf(a->device, 0), "EXPORT_DMA_BUF: null memory id"},
      {request::ExportDmaBuf(a->device, bogus), "EXPORT_DMA_BUF: unknown memory 0x7f00dead0000"},
      {request::CreateCommandPool(bogus, 0), "CREATE_COMMAND_POOL for unknown device 0x7f00dead0000"},
      {request::CreateCommandPool(a->device, 1), "CREATE_COMMAND_POOL: device"},
      {request::DestroyCommandPool(bogus, a->pool), "DESTROY_COMMAND_POOL for unknown device 0x7f00dead0000"},
      {request::DestroyCommandPool(b->device, a->pool), "DESTROY_COMMAND_POOL for unknown pool"},
      {request::RecordClearColor(bogus, a->pool, image->image, {}), "RECORD_CLEAR_COLOR for unknown / under-resolved device"},
      {request::RecordClearColor(a->device, 0, image->image, {}), "RECORD_CLEAR_COLOR: null pool/image handle"},
      {request::RecordClearColor(a->device, bogus, image->image, {}), "RECORD_CLEAR_COLOR: unknown pool 0x7f00dead0000"},
      {request::RecordClearColor(a->device, b->pool, image->image, {}), "RECORD_CLEAR_COLOR: unknown pool"},
      {request::RecordClearColor(a->device, a->pool, bogus, {}), "RECORD_CLEAR_COLOR: unknown image 0x7f00dead0000"},
      {request::RecordClearColor(b->device, b->pool, image->image, {}), "RECORD_CLEAR_COLOR: unknown image"},
      {request::FreeCommandBuffer(bogus, a->pool, cb), "FREE_COMMAND_BUFFER for unknown device 0x7f00dead0000"},
      {request::FreeCommandBuffer(a->device, a->pool, bogus), "FREE_COMMAND_BUFFER for unknown command buffer"},
      {request::FreeCommandBuffer(b->device, b->pool, cb), "FREE_COMMAND_BUFFER for unknown command buffer"},
      {request::SubmitAndWait(a->queue, 0), "SUBMIT_AND_WAIT: null queue/cb handle"},
      {request::SubmitAndWait(bogus, cb), "SUBMIT_AND_WAIT: unknown queue 0x7f00dead0000"},
      {request::SubmitAndWait(a->queue, bogus), "SUBMIT_AND_WAIT: unknown command buffer 0x7f00dead0000"},
      {request::SubmitAndWait(b->queue, cb), "SUBMIT_AND_WAIT: unknown command buffer"},
  };
  // One helper takes the whole table, so a refusal that disturbed its tables would also upset
  // later rows or the final submission.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::size_t log_before = helper.Log().size();
    Reply reply = helper.Call(c.packet);
    // Has to come before the result is read: an abort in the driver leaves no reply to read it
    // from.
    ASSERT_FALSE(reply.bytes.empty()) << "the helper died: " << helper.Log();
    EXPECT_EQ(reply.result(), c.line.empty() ? 0 : kInitFailed);
    const std::string logged = helper.Log().substr(log_before);
    if (c.line.empty()) {
      EXPECT_EQ(logged, "korvo_host_vulkan_helper: DESTROY_INSTANCE for unknown instance 0x7f00dead0000\n");
    } else {
      EXPECT_NE(logged.find(c.line), std::string::npos) << logged;
      // One newline means one message per refusal; a second line would show that the helper went
      // on after refusing.
      EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
    }
  }
  // All of it left the real objects as they were.
  EXPECT_EQ(helper.Call(request::SubmitAndWait(a->queue, cb)).result(), 0) << helper.Log();
  // Ending the session releases everything still alive through the driver's handle checks, so the
  // status covers the teardown as well.
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0) << exit.log;
}

// Walks one device through the ways an object can go stale: used up, destroyed, stripped of its
// memory, taken along by its pool and taken along by its device. The steps build on each other,
// and the device goes last because everything before needs it.
TEST_F(TestDriver, RefusesObjectsThatWereReleasedOrUsedUp) {
  Helper helper = Start();
  std::optional<Chain> chain = MakeChain(helper);
  ASSERT_TRUE(chain.has_value()) << helper.Log();
  // Gives the command buffer's handle, or 0 when the helper refused, because the payload of a
  // failed reply is zero.
  auto record = [&](Handle image) {
    return helper.Call(request::RecordClearColor(chain->device, chain->pool, image, {1, 0, 0, 1})).U64(8);
  };
  auto submit = [&](Handle cb) { return helper.Call(request::SubmitAndWait(chain->queue, cb)).result(); };
  // Compares everything logged since the mark, so the mark must be taken right before the request
  // under test and that request may log just this one line.
  auto expect_logged = [&](std::size_t from, const std::string& line) {
    EXPECT_EQ(helper.Log().substr(from), "korvo_host_vulkan_helper: " + line + "\n");
  };

  // Recorded for one submission.
  std::optional<Image> image = MakeImage(helper, chain->device, 2, 2);
  Handle once = record(image->image);
  EXPECT_EQ(submit(once), 0);
  std::size_t mark = helper.Log().size();
  EXPECT_EQ(submit(once), kInitFailed);
  expect_logged(mark, fmt::format("SUBMIT_AND_WAIT: command buffer 0x{:x} was recorded for one submission and has had it", once));

  // The image a recorded clear writes went away before the submission.
  Handle orphan = record(image->image);
  EXPECT_EQ(helper.Call(request::DestroyImage(chain->device, image->image)).result(), 0);
  mark = helper.Log().size();
  EXPECT_EQ(submit(orphan), kInitFailed);
  expect_logged(mark, fmt::format("SUBMIT_AND_WAIT: command buffer 0x{:x} clears an image that is gone", orphan));
  // Destroying the image left its memory allocated. The result 0 shows that the helper still knew
  // the memory, since an unknown one is refused.
  EXPECT_EQ(helper.Call(request::FreeMemory(chain->device, image->memory)).result(), 0);

  // Memory freed under a live image: the image can still be destroyed, not cleared.
  std::optional<Image> bare = MakeImage(helper, chain->device, 2, 2);
  EXPECT_EQ(helper.Call(request::FreeMemory(chain->device, bare->memory)).result(), 0);
  mark = helper.Log().size();
  EXPECT_EQ(record(bare->image), 0u);
  expect_logged(mark, fmt::format("RECORD_CLEAR_COLOR: image 0x{:x} has lost its memory", bare->image));
  // The driver logged no complaint about the order: memory first, image second is a valid way to
  // release the pair.
  EXPECT_EQ(helper.Call(request::DestroyImage(chain->device, bare->image)).result(), 0);
  // A null image is accepted as nothing to do, as in Vulkan itself, whereas an unknown nonzero
  // handle is refused.
  EXPECT_EQ(helper.Call(request::DestroyImage(chain->device, 0)).result(), 0);

  // A destroyed pool takes its command buffers along.
  Reply pool = helper.Call(request::CreateCommandPool(chain->device, 0));
  // This image stays alive, and the pool is a second one beside the chain's, so the refusal below
  // can come only from the destroyed pool.
  std::optional<Image> third = MakeImage(helper, chain->device, 2, 2);
  Handle pooled = helper.Call(request::RecordClearColor(chain->device, pool.U64(8), third->image, {})).U64(8);
  EXPECT_EQ(helper.Call(request::DestroyCommandPool(chain->device, pool.U64(8))).result(), 0);
  mark = helper.Log().size();
  EXPECT_EQ(submit(pooled), kInitFailed);
  expect_logged(mark, fmt::format("SUBMIT_AND_WAIT: unknown command buffer 0x{:x} on device 0x{:x}", pooled, chain->device));

  // A queue whose device was destroyed.
  EXPECT_EQ(helper.Call(request::DestroyDevice(chain->device)).result(), 0);
  mark = helper.Log().size();
  // This command buffer is spent and its device is gone as well, yet the message names the queue:
  // the queue is looked up before the command buffer.
  EXPECT_EQ(submit(once), kInitFailed);
  expect_logged(mark, fmt::format("SUBMIT_AND_WAIT: unknown queue 0x{:x} — was GET_DEVICE_QUEUE called first?", chain->queue));
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0) << exit.log;
}

TEST_F(TestDriver, DestroyingAnInstanceTakesItsDevicesAlong) {
  Helper helper = Start();
  std::optional<Chain> chain = MakeChain(helper);
  ASSERT_TRUE(chain.has_value()) << helper.Log();
  // The image's handles are dropped on purpose; only the helper's own records can lead to its
  // release.
  ASSERT_TRUE(MakeImage(helper, chain->device, 2, 2).has_value());
  // The driver log is read while the helper still runs, so the destroy lines come from this
  // request and not from the teardown at exit.
  EXPECT_EQ(helper.Call(request::DestroyInstance(chain->instance)).result(), 0);
  EXPECT_EQ(DriverLog(),
            "vkCreateImage 2x2\nvkAllocateMemory type=1 dma-buf=yes\n"
            "vkDestroyCommandPool\nvkDestroyImage\nvkFreeMemory\nvkDestroyDevice\nvkDestroyInstance\n");
  const std::size_t mark = helper.Log().size();
  // Destroying a device that is already gone is answered with 0 and a log line, while using it or
  // its instance fails.
  EXPECT_EQ(helper.Call(request::DestroyDevice(chain->device)).result(), 0);
  EXPECT_EQ(helper.Call(request::CreateDmaBufColorImage(chain->device, 2, 2)).result(), kInitFailed);
  EXPECT_EQ(helper.Call(request::EnumeratePhysicalDevices(chain->instance)).result(), kInitFailed);
  EXPECT_EQ(helper.Log().substr(mark),
            fmt::format("korvo_host_vulkan_helper: DESTROY_DEVICE for unknown device 0x{:x}\n"
                        "korvo_host_vulkan_helper: CREATE_DMA_BUF_COLOR_IMAGE for unknown device 0x{:x}\n"
                        "korvo_host_vulkan_helper: ENUMERATE_PHYSICAL_DEVICES for unknown instance 0x{:x}\n",
                        chain->device, chain->device, chain->instance));
  EXPECT_EQ(helper.Finish().status, 0);
}

// Each case makes one entry point fail and expects its code in the reply, one log line, and the
// objects made so far released in reverse. If allocation fails only the image is destroyed; if
// binding fails the memory is freed first and then the image.
TEST_F(TestDriver, PassesOnFailingCallsAndUndoesWhatWasDone) {
  struct Case {
    const char* fail;
    // Does whatever the failing call needs beforehand and returns the reply to the request that
    // runs into it.
    std::function<Reply(Helper&, const Chain&)> run;
    std::int32_t result;
    std::string log;
    // An empty tail matches any log, because ends_with is true for an empty string; those cases
    // rest on the other checks.
    std::string driver_log_tail;  // how the driver log ends
  } cases[] = {
      {"vkAllocateMemory", [](Helper& h, const Chain& c) { return h.Call(request::CreateDmaBufColorImage(c.device, 4, 4)); },
       kOutOfDeviceMemory, "vkAllocateMemory (dma-buf export) returned -2", "dma-buf=yes\nvkDestroyImage\n"},
      {"vkBindImageMemory", [](Helper& h, const Chain& c) { return h.Call(request::CreateDmaBufColorImage(c.device, 4, 4)); },
       kOutOfDeviceMemory, "vkBindImageMemory returned -2", "dma-buf=yes\nvkFreeMemory\nvkDestroyImage\n"},
      {"vkCreateImage", [](Helper& h, const Chain& c) { return h.Call(request::CreateDmaBufColorImage(c.device, 4, 4)); },
       kOutOfDeviceMemory, "vkCreateImage returned -2", ""},
      {"vkGetMemoryFdKHR",
       [](Helper& h, const Chain& c) { return h.Call(request::ExportDmaBuf(c.device, MakeImage(h, c.device, 4, 4)->memory)); },
       kOutOfDeviceMemory, "vkGetMemoryFdKHR returned -2 fd=-1", "vkGetMemoryFdKHR dma-buf=yes\n"},
      // Success without a descriptor is no success to a client waiting for one.
      {"no-fd",
       [](Helper& h, const Chain& c) { return h.Call(request::ExportDmaBuf(c.device, MakeImage(h, c.device, 4, 4)->memory)); },
       kInitFailed, "vkGetMemoryFdKHR returned 0 fd=-1", "vkGetMemoryFdKHR dma-buf=yes\n"},
      {"vkBeginCommandBuffer",
       [](Helper& h, const Chain& c) {
         // The image is made first and must succeed. The expected tail is the end of its
         // allocation line, so no barrier may be logged after the failed begin.
         return h.Call(request::RecordClearColor(c.device, c.pool, MakeImage(h, c.device, 4, 4)->image, {}));
       },
       kOutOfDeviceMemory, "vkBeginCommandBuffer returned -2", "dma-buf=yes\n"},
      {"vkQueueSubmit",
       [](Helper& h, const Chain& c) {
         Handle cb = h.Call(request::RecordClearColor(c.device, c.pool, MakeImage(h, c.device, 4, 4)->image, {})).U64(8);
         return h.Call(request::SubmitAndWait(c.queue, cb));
       },
       kOutOfDeviceMemory, "vkQueueSubmit returned -2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    // The cases share one log path; without this the tail could come from the helper of the case
    // before.
    std::filesystem::remove(dir_.path / "driver.log");
    Helper helper = Start({std::string("KORVO_TEST_DRIVER_FAIL=") + c.fail});
    std::optional<Chain> chain = MakeChain(helper);
    // Holds only while the failing entry point is one that building the chain doesn't use, which a
    // new case has to respect.
    ASSERT_TRUE(chain.has_value()) << helper.Log();
    Reply reply = c.run(helper, *chain);
    EXPECT_EQ(reply.result(), c.result);
    EXPECT_TRUE(reply.fds.empty());
    // Everything after the result must be zero, so a client that misses the error finds no handle
    // of an undone object. An 8-byte reply has nothing to check here.
    for (std::size_t i = 8; i < reply.bytes.size(); ++i) ASSERT_EQ(reply.bytes[i], std::byte{0}) << "byte " << i;
    EXPECT_EQ(helper.Log(), "korvo_host_vulkan_helper: " + c.log + "\n");
    // Must be read before Finish, whose teardown adds destroy lines and would push the expected
    // tail away from the end.
    const std::string driver_log = DriverLog();
    EXPECT_TRUE(driver_log.ends_with(c.driver_log_tail)) << driver_log;
    EXPECT_EQ(helper.Finish().status, 0);
  }
}

TEST_F(TestDriver, ALoaderThatCannotBeOpenedIsTriedOnce) {
  // An empty file where the loader should be: dlopen finds it first and fails.
  std::ofstream(dir_.path / "libvulkan.so.1").flush();
  Helper helper = Start({"LD_LIBRARY_PATH=" + dir_.str()});
  // The second request shows that the failure is remembered: the log has the dlopen line once and
  // the refusal twice.
  for (int i = 0; i < 2; ++i) {
    Reply reply = helper.Call(request::CreateInstance());
    EXPECT_EQ(reply.bytes.size(), 16u);
    EXPECT_EQ(reply.result(), kInitFailed);
  }
  // The dynamic linker's message contains the full path it tried, which differs per run, so the
  // expected text is put together here. The words after the path are glibc's.
  const std::string loader = (dir_.path / "libvulkan.so.1").string();
  EXPECT_EQ(helper.Finish().log,
            "korvo_host_vulkan_helper: dlopen(libvulkan.so.1) failed: " + loader + ": file too short\n"
            "korvo_host_vulkan_helper: Loader unavailable; cannot CREATE_INSTANCE\n"
            "korvo_host_vulkan_helper: Loader unavailable; cannot CREATE_INSTANCE\n");
}

}  // namespace
}  // namespace korvo::host_vulkan::harness
