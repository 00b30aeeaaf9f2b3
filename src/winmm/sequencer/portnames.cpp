#include "portnames.h"

#include "caseless.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <variant>

namespace winmm {
namespace {

// The sequencer addresses clients and ports with one byte each.
constexpr int largestAddress = 255;

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number of up to largestAddress written in decimal digits alone.
std::optional<int> addressNumber(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isdigit(text.front()) ||
        value > largestAddress)
        return std::nullopt;
    return value;
}

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The destination, or why the text is none.
std::variant<PortName, std::string> parsePortName(std::string_view text)
{
    PortName name{std::string(text), std::nullopt, std::string(text)};
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = trimmed(text.substr(colon + 1));
        name.port = addressNumber(port);
        if (!name.port)
            return "the port after ':' must be a number from 0 to " + std::to_string(largestAddress);
        name.client = std::string(trimmed(text.substr(0, colon)));
    }
    if (name.client.empty())
        return std::string("no client before ':'");
    if (allDigits(name.client) && !addressNumber(name.client))
        return "a client number goes from 0 to " + std::to_string(largestAddress);
    return name;
}

}  // namespace

PortNames parsePortNames(std::string_view text)
{
    PortNames parsed;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = trimmed(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty())
            return {{},
                    text.empty() ? std::string("no destination given")
                                 : "an empty destination in '" + std::string(text) + "'"};
        auto name = parsePortName(item);
        if (auto* error = std::get_if<std::string>(&name))
            return {{}, "'" + std::string(item) + "': " + *error};
        parsed.names.push_back(std::get<PortName>(std::move(name)));
    }
    return parsed;
}

std::vector<ReceivingPort> portsMatching(const PortName& name, std::span<const ReceivingPort> ports)
{
    const int wantedPort = name.port.value_or(0);
    const auto select = [&](auto matches) {
        std::vector<ReceivingPort> selected;
        std::copy_if(ports.begin(), ports.end(), std::back_inserter(selected), matches);
        std::sort(selected.begin(), selected.end(), addressBefore);
        return selected;
    };
    if (const std::optional<int> client = addressNumber(name.client))
        return select([&](const ReceivingPort& port) { return port.client == *client && port.port == wantedPort; });
    auto exact =
        select([&](const ReceivingPort& port) { return port.clientName == name.client && port.port == wantedPort; });
    if (!exact.empty())
        return exact;
    return select([&](const ReceivingPort& port) {
        const bool byClient = containsIgnoringCase(port.clientName, name.client) && port.port == wantedPort;
        const bool byPort = containsIgnoringCase(port.portName, name.client) && (!name.port || port.port == *name.port);
        return byClient || byPort;
    });
}

bool addressBefore(const ReceivingPort& a, const ReceivingPort& b)
{
    return std::pair(a.client, a.port) < std::pair(b.client, b.port);
}

std::string describePort(const ReceivingPort& port)
{
    return std::to_string(port.client) + ":" + std::to_string(port.port) + " (" + port.clientName + ": " +
           port.portName + ")";
}

}  // namespace winmm
