#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, run by the test program itself. Each
// connection's request is recorded and answered by the handler; the connection is then closed.
class LoopbackHttpServer
{
  public:
    struct Request
    {
        std::string method;
        std::string target;
        std::vector<std::string> headerLines;
        std::string body;

        // The value of the first header of that name (case-insensitive), empty when absent.
        std::string header(const std::string& name) const;
    };

    // The connection a handler answers on.
    class Reply
    {
      public:
        explicit Reply(int socketFd, const std::atomic<bool>& stopping) : fd(socketFd), stop(stopping) {}

        // Writes raw bytes; false once the client has gone or the server stops.
        bool send(const std::string& bytes);
        // A complete answer with Content-Length.
        void answer(int status, const std::string& body, const std::string& extraHeaders = {});
        bool stopping() const { return stop.load(); }

      private:
        int fd;
        const std::atomic<bool>& stop;
    };

    using Handler = std::function<void(const Request&, Reply&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    int port() const { return boundPort; }
    // "http://127.0.0.1:PORT" followed by path.
    juce::String address(const juce::String& path = "/") const;
    std::vector<Request> requests() const;

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  private:
    void serve();
    void handleConnection(int fd);

    Handler handler;
    int listenFd = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex requestsMutex;
    std::vector<Request> received;
    std::thread thread;
};
