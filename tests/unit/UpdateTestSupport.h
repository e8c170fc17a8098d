#pragma once

#include "services/Log.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"

#include "LoopbackHttpServer.h"
#include "TestSigningKey.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

// A temporary home whose settings point the update check at a loopback server that serves whatever the test
// sets, signed with the tests' own key.
class UpdateServerTest : public testing::Test
{
  protected:
    UpdateServerTest()
    {
        setSetting("updateUrl", server.address("/solk.json"));
        setSetting("updatePublicKey", TestSigningKey::shared().publicKey.toString());
    }

    static void setSetting(const juce::String& key, const juce::var& value)
    {
        orbel::settings::get()->setValue(key, value);
    }

    static juce::String setting(const juce::String& key) { return orbel::settings::get()->getValue(key); }

    void serve(const juce::String& text, int status = 200) { serveBytes(text.toStdString(), status); }

    // Any bytes as the answer's body, also ones that are not UTF-8.
    void serveBytes(std::string bytes, int status = 200)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        answerText = std::move(bytes);
        answerStatus = status;
    }

    // A signed description of the given version.
    static juce::String description(const juce::String& latest, bool critical = false,
                                    const juce::String& product = "SOLK")
    {
        return TestSigningKey::shared().signedText(
            R"({"product":")" + product + R"(","latest":")" + latest +
            R"(","released":"2026-12-01","critical":)" + (critical ? "true" : "false") +
            R"(,"download":{"win":"https://example.invalid/solk.exe","linux":"https://example.invalid/solk.tar.gz"},)"
            R"("notes":["Faster meters","Fixes"]})");
    }

    size_t requestCount() const { return server.requests().size(); }

    // The log's last line without its time stamp.
    static juce::String lastLogLine()
    {
        juce::StringArray lines;
        lines.addLines(orbel::logFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines.isEmpty() ? juce::String() : lines[lines.size() - 1].substring(20);
    }

    // Runs the message loop until done() holds; false when it never does.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        for (int slice = 0; slice < 2000 && !done(); ++slice)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return done();
    }

    TemporaryHome home;

  private:
    std::mutex mutex;
    std::string answerText;
    int answerStatus = 200;

  protected:
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request&, LoopbackHttpServer::Reply& reply)
                              {
                                  std::string text;
                                  int status = 0;
                                  {
                                      const std::lock_guard<std::mutex> lock(mutex);
                                      text = answerText;
                                      status = answerStatus;
                                  }
                                  reply.answer(status, text);
                              }};
};

// Counts the change messages of a broadcaster.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter(juce::ChangeBroadcaster& source) : broadcaster(source)
    {
        source.addChangeListener(this);
    }
    ~ChangeCounter() override { broadcaster.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
