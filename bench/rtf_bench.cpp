// Reading a help-sized document (about 38,000 characters in 700 lines: tables aligned
// with tabs, a coloured program listing and a long article in a fixed-pitch font) with
// our RTF reader, against Qt's own HTML import of the same content in compact HTML
// (font, b and i elements; HTML has no tab stops).

#include "rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Run {
    int font = 0;  // 0 Arial, 1 Courier New
    int halfPoints = 16;
    bool bold = false;
    bool italic = false;
    int colour = 3;      // index into kColours
    std::string text{};  // letters, digits, blanks and tabs
};

struct Paragraph {
    char alignment = 'l';  // l, c, r
    int tabSet = 0;
    std::vector<Run> runs;
};

constexpr std::array<const char*, 8> kColours = {"",        "#800000", "#ffffff", "#000000",
                                                 "#800080", "#000080", "#008080", "#008000"};
constexpr std::array<int, 8> kRed = {0, 128, 255, 0, 128, 0, 0, 0};
constexpr std::array<int, 8> kGreen = {0, 0, 255, 0, 0, 0, 128, 128};
constexpr std::array<int, 8> kBlue = {0, 0, 255, 0, 128, 128, 128, 0};
const std::array<std::vector<int>, 3> kTabSets = {std::vector{284, 2840, 5822}, std::vector{284, 1562, 3834, 6248},
                                                  std::vector{284, 2840, 5964}};
constexpr std::array<const char*, 2> kFonts = {"Arial", "Courier New"};

const std::vector<std::string> kWords = {
    "the",         "status", "byte",   "of",        "a",    "message", "channel", "note",     "velocity", "controller",
    "program",     "change", "system", "exclusive", "data", "running", "clock",   "sequence", "device",   "receiver",
    "transmitter", "mode",   "voice",  "pitch",     "bend", "value",   "bits",    "serial"};

std::string prose(unsigned& seed, std::size_t length)
{
    std::string line;
    while (line.size() < length) {
        seed = seed * 1103515245u + 12345u;
        if (!line.empty())
            line += ' ';
        line += kWords[(seed >> 16) % kWords.size()];
    }
    return line;
}

std::vector<Paragraph> helpLikeDocument()
{
    std::vector<Paragraph> document;
    auto add = [&](int tabSet, std::vector<Run> runs, char alignment = 'l') {
        document.push_back({alignment, tabSet, std::move(runs)});
    };
    add(0, {{.colour = 1, .text = "Example: "}, {.bold = true, .colour = 1, .text = "C1"}});
    add(0, {});
    add(0, {{.bold = true, .text = "MIDI status bytes and the map types that affect them"}});
    add(1, {{.bold = true, .text = "MIDI status\tDescription\tMap types\tParameters"}});
    for (int row = 0; row < 8; ++row) {
        const char high = "89ABCDEF"[row];
        add(1, {{.text = std::string("0x") + high + "0-0x" + high +
                         "F\tNote off\tChannel maps, key maps\t1 byte pitch, 1 byte velocity"}});
    }
    add(0, {});
    for (int group = 0; group < 5; ++group) {
        add(0, {{.bold = true, .text = "Piano\tChromatic Percussion\tOrgan"}});
        for (int row = 0; row < 8; ++row) {
            add(0, {{.text = std::to_string(row) + " Acoustic Grand\t" + std::to_string(8 + row)},
                    {.bold = true, .colour = 2, .text = "Mark"},
                    {.text = " Celesta\t" + std::to_string(16 + row) + " Hammond organ"}});
        }
        add(0, {});
    }
    add(2, {{.halfPoints = 20, .bold = true, .colour = 4, .text = "A small example routine"}});
    for (int line = 0; line < 13; ++line) {
        add(2, {{.font = 1, .halfPoints = 18, .bold = true, .text = "    iresult"},
                {.font = 1, .halfPoints = 18, .text = " := midiOutShortMsg("},
                {.font = 1, .halfPoints = 18, .colour = 5, .text = "hmidi"},
                {.font = 1, .halfPoints = 18, .bold = true, .colour = 6, .text = ", $00803390"},
                {.font = 1, .halfPoints = 18, .text = ");\t"},
                {.font = 1, .halfPoints = 18, .italic = true, .colour = 1, .text = "note on"}});
    }
    add(0, {{.bold = true, .colour = 7, .text = "Author line"}}, 'c');
    add(0, {{.bold = true, .colour = 7, .text = "email: someone at example"}}, 'r');
    unsigned seed = 1;
    while (document.size() < 697) {
        const std::size_t n = document.size();
        if (n % 9 == 0)
            add(0, {{.font = 1}});
        else if (n % 50 == 0)
            add(0, {{.font = 1, .bold = true, .text = "VOICE MESSAGES"}});
        else
            add(0, {{.font = 1, .text = prose(seed, 48)}});
    }
    return document;
}

std::string toRtf(const std::vector<Paragraph>& document)
{
    std::string rtf = " {\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1033\\deflangfe1033{\\fonttbl"
                      "{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
                      "{\\colortbl ;";
    for (std::size_t i = 1; i < kColours.size(); ++i) {
        rtf += "\\red" + std::to_string(kRed[i]) + "\\green" + std::to_string(kGreen[i]) + "\\blue" +
               std::to_string(kBlue[i]) + ";";
    }
    rtf += "}\r\n\\viewkind4\\uc1";
    Run state{.font = -1};
    int tabSet = -1;
    char alignment = 'l';
    for (const Paragraph& paragraph : document) {
        bool delimit = false;  // a blank ends the last control word before text
        if (paragraph.tabSet != tabSet || paragraph.alignment != alignment) {
            rtf += "\\pard\\nowidctlpar";
            for (const int stop : kTabSets[paragraph.tabSet])
                rtf += "\\tx" + std::to_string(stop);
            if (paragraph.alignment == 'c')
                rtf += "\\qc";
            if (paragraph.alignment == 'r')
                rtf += "\\qr";
            tabSet = paragraph.tabSet;
            alignment = paragraph.alignment;
            delimit = true;
        }
        for (const Run& run : paragraph.runs) {
            const std::size_t before = rtf.size();
            if (run.colour != state.colour)
                rtf += "\\cf" + std::to_string(run.colour);
            if (run.font != state.font)
                rtf += "\\f" + std::to_string(run.font);
            if (run.halfPoints != state.halfPoints)
                rtf += "\\fs" + std::to_string(run.halfPoints);
            if (run.bold != state.bold)
                rtf += run.bold ? "\\b" : "\\b0";
            if (run.italic != state.italic)
                rtf += run.italic ? "\\i" : "\\i0";
            state = run;
            delimit = delimit || rtf.size() != before;
            for (const char c : run.text) {
                if (c == '\t') {
                    rtf += "\\tab";
                    delimit = true;
                    continue;
                }
                if (delimit)
                    rtf += ' ';
                delimit = false;
                rtf += c;
            }
        }
        rtf += "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}

std::string toHtml(const std::vector<Paragraph>& document)
{
    std::string html = "<html><body>";
    for (const Paragraph& paragraph : document) {
        const bool empty = paragraph.runs.empty() || paragraph.runs.front().text.empty();
        html +=
            empty ? "<p style=\"-qt-paragraph-type:empty; margin:0\"" : "<p style=\"margin:0; white-space:pre-wrap\"";
        if (paragraph.alignment == 'c')
            html += " align=\"center\"";
        if (paragraph.alignment == 'r')
            html += " align=\"right\"";
        html += '>';
        for (const Run& run : paragraph.runs) {
            html += std::string("<font face=\"") + kFonts[run.font] +
                    "\" style=\"font-size:" + std::to_string(run.halfPoints / 2) +
                    (run.halfPoints % 2 ? ".5pt" : "pt") + "\"";
            if (run.colour != 0)
                html += std::string(" color=\"") + kColours[run.colour] + "\"";
            html += '>';
            if (run.bold)
                html += "<b>";
            if (run.italic)
                html += "<i>";
            html += run.text;
            if (run.italic)
                html += "</i>";
            if (run.bold)
                html += "</b>";
            html += "</font>";
        }
        if (empty)
            html += "<br />";
        html += "</p>";
    }
    html += "</body></html>";
    return html;
}

const std::vector<Paragraph>& document()
{
    static const std::vector<Paragraph> paragraphs = helpLikeDocument();
    return paragraphs;
}

void BM_ReadRtf(benchmark::State& state)
{
    // The help window drops the leading blank before reading.
    const std::string rtf = toRtf(document()).substr(1);
    QTextDocument target;
    for (auto _ : state) {
        rtf::read(rtf, target);
        benchmark::DoNotOptimize(target.characterCount());
    }
    state.counters["source_chars"] = static_cast<double>(rtf.size());
    state.counters["doc_chars"] = target.characterCount();
    state.counters["blocks"] = target.blockCount();
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_QtSetHtml(benchmark::State& state)
{
    const QString html = QString::fromStdString(toHtml(document()));
    QTextDocument target;
    for (auto _ : state) {
        target.setHtml(html);
        benchmark::DoNotOptimize(target.characterCount());
    }
    state.counters["source_chars"] = static_cast<double>(html.size());
    state.counters["doc_chars"] = target.characterCount();
    state.counters["blocks"] = target.blockCount();
}
BENCHMARK(BM_QtSetHtml)->Unit(benchmark::kMillisecond);

// Documents whose formats differ only in font family, or only in tab stops, must read
// in time linear in their length.
void BM_ReadDistinctFonts(benchmark::State& state)
{
    std::string table = "{\\rtf1{\\fonttbl";
    std::string body;
    for (int i = 0; i < state.range(0); ++i) {
        table += "{\\f" + std::to_string(i) + " Family" + std::to_string(i) + ";}";
        body += "\\f" + std::to_string(i) + " x";
    }
    const std::string rtf = table + "}" + body + "}";
    QTextDocument target;
    for (auto _ : state)
        rtf::read(rtf, target);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadDistinctFonts)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadDistinctTabStops(benchmark::State& state)
{
    std::string rtf = "{\\rtf1";
    for (int i = 1; i <= state.range(0); ++i)
        rtf += "\\pard\\tx" + std::to_string(i) + " x\\par";
    rtf += "}";
    QTextDocument target;
    for (auto _ : state)
        rtf::read(rtf, target);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadDistinctTabStops)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
