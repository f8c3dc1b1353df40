// tollan-siminstrument: the simulated instrument on JACK MIDI ports of its own.
//   tollan-siminstrument [--name "VELKOR NEBLA-T QE"] [--device n]
// Commands come one per line on the standard input (device, mode, machine,
// level, fault, send, quit); every message in and out and every note is one
// line on the standard output, and "# ready ..." says the ports are open.
// quit, SIGTERM, SIGINT or the end of the input end it with status 0; a JACK
// server that goes away ends it with status 1.
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"
#include "platform/siminstrument/SimJackPorts.h"
#include "platform/siminstrument/SimScheduler.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

std::mutex g_outputLock;

void printLine(const std::string& line) {
    std::lock_guard guard(g_outputLock);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int usage(const char* why) {
    std::fprintf(
        stderr, "tollan-siminstrument: %s\nusage: tollan-siminstrument [--name NAME] [--device 0-15]\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string name = "VELKOR NEBLA-T QE";
    unsigned device = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (option == "--device" && i + 1 < argc) {
            char* end = nullptr;
            device = static_cast<unsigned>(std::strtoul(argv[++i], &end, 10));
            if (end == argv[i] || *end != '\0' || device > 15) return usage("the device number is 0 to 15");
        } else {
            return usage(("unknown option " + option).c_str());
        }
    }
    if (name.empty()) return usage("the name is empty");

    // The signals are taken as events of the main loop, never by a handler; the
    // mask is set before any thread starts, so every thread inherits it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    ::signal(SIGPIPE, SIG_IGN);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return 1;
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    const int goneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signalFd < 0 || goneFd < 0) {
        std::perror("tollan-siminstrument");
        return 1;
    }

    tollan_sim::SimMemoryImage image = tollan_sim::buildInitialMemory();
    for (const std::string& problem : image.problems)
        std::fprintf(stderr, "tollan-siminstrument: memory: %s\n", problem.c_str());

    tollan_sim::SimRealTimeScheduler scheduler;
    // The scheduler's thread sends while the main thread opens and closes the
    // ports: a send holds the lock, so the ports never go in the middle of one.
    std::mutex portsLock;
    tollan_sim::SimJackPorts* ports = nullptr; // under portsLock
    auto instrument = std::make_unique<tollan_sim::SimInstrument>(
        std::move(image), scheduler,
        [&ports, &portsLock](int port, const tollan_sim::Bytes& bytes) {
            const std::lock_guard<std::mutex> lock(portsLock);
            if (ports != nullptr && !ports->send(port, bytes))
                printLine("# error the output queue of port " + std::to_string(port) + " is full");
        },
        &printLine);
    instrument->setDevice(device);

    std::string error;
    std::unique_ptr<tollan_sim::SimJackPorts> jack = tollan_sim::SimJackPorts::open(
        name,
        [&instrument](int port, const UINT8* bytes, std::size_t length) {
            instrument->feed(port, bytes, length);
        },
        [goneFd] {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t ignored = ::write(goneFd, &one, sizeof one);
        },
        &error);
    if (!jack) {
        std::fprintf(stderr, "tollan-siminstrument: %s\n", error.c_str());
        return 1;
    }
    {
        const std::lock_guard<std::mutex> lock(portsLock);
        ports = jack.get();
    }
    printLine("# ready outputs \"" + jack->outputClientName() + "\" inputs \"" + jack->inputClientName() +
              "\"");

    int status = 0;
    std::string pending;
    bool running = true;
    while (running) {
        pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}, {goneFd, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            std::perror("tollan-siminstrument: poll");
            status = 1;
            break;
        }
        if (fds[1].revents != 0) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t ignored = ::read(signalFd, &info, sizeof info);
            printLine("# signal " + std::to_string(info.ssi_signo));
            break;
        }
        if (fds[2].revents != 0) {
            printLine("# error the JACK server went away");
            status = 1;
            break;
        }
        if (fds[0].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            printLine("# end of input");
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (instrument->command(line).quit) running = false;
        }
    }

    // The ports first: no delivery reaches the instrument after this.
    {
        const std::lock_guard<std::mutex> lock(portsLock);
        ports = nullptr;
    }
    jack.reset();
    instrument.reset();
    ::close(goneFd);
    ::close(signalFd);
    return status;
}
