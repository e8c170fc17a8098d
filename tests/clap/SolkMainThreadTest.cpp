// create_plugin may run on any thread; init and every call after it run on the host's main thread, which the
// plug-in's framework must take as its message thread.
#include "SolkInstance.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// A call that waits for a thread which never answers would hang the whole test program: the guard ends the
// program with a message instead.
class HangGuard
{
  public:
    explicit HangGuard(const char* what)
        : watchdog(
              [this, what]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  if (!done.wait_for(lock, std::chrono::minutes(2), [this] { return finished; }))
                  {
                      std::fprintf(stderr, "FAILED: %s never returned\n", what);
                      std::_Exit(1);
                  }
              })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        watchdog.join();
    }

  private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog;
};

const clapabi::Plugin* createOnWorkerThread(const ClapTestHost& host)
{
    auto& module = SolkInstance::module();
    const clapabi::Plugin* plugin = nullptr;
    std::thread worker(
        [&]
        { plugin = module.factory->createPlugin(module.factory, host.record(), module.descriptor()->id); });
    worker.join();
    return plugin;
}

std::vector<char> savedState(const clapabi::Plugin* plugin)
{
    std::vector<char> bytes;
    const clapabi::OutputStream stream{
        &bytes, [](const clapabi::OutputStream* s, const void* data, std::uint64_t size)
        {
            auto& out = *static_cast<std::vector<char>*>(s->ctx);
            const auto* b = static_cast<const char*>(data);
            out.insert(out.end(), b, b + size);
            return static_cast<std::int64_t>(size);
        }};
    const auto* state = extensionOf<clapabi::PluginState>(plugin, clapabi::extState);
    EXPECT_NE(state, nullptr);
    EXPECT_TRUE(state != nullptr && state->save(plugin, &stream));
    return bytes;
}
} // namespace

TEST(SolkClapMainThread, CreatedOnWorkerThreadsAndUsedOnTheMainThread)
{
    ASSERT_TRUE(SolkInstance::module().loaded()) << SolkInstance::module().error();
    const HangGuard guard("a call on the main thread or a creation on a worker thread");

    // The first instance of the process is created on a thread that ends at once.
    ClapTestHost firstHost;
    const auto* first = createOnWorkerThread(firstHost);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->init(first));
    firstHost.attach(first);
    EXPECT_GT(savedState(first).size(), 100u);

    // With the framework running on the main thread, a creation on a worker thread does not wait for it:
    // the main thread is busy waiting for the worker meanwhile.
    ClapTestHost secondHost;
    const auto* second = createOnWorkerThread(secondHost);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->init(second));
    secondHost.attach(second);
    EXPECT_EQ(savedState(second), savedState(first));
    secondHost.pump(20);

    second->destroy(second);
    first->destroy(first);
}

TEST(SolkClapMainThread, AnInstanceDestroyedWithoutInitLeavesTheModuleUsable)
{
    ClapTestHost host;
    const auto* never = createOnWorkerThread(host);
    ASSERT_NE(never, nullptr);
    never->destroy(never);

    SolkInstance solk;
    ASSERT_TRUE(solk.ok());
    EXPECT_EQ(solk.currentText("Mix"), "100 %");
}
