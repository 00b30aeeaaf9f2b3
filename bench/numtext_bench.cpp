#include "numtext.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_HexEntryByte(benchmark::State& state)
{
    const std::string text = "0C3";
    for (auto _ : state)
        benchmark::DoNotOptimize(numtext::hexEntry(text));
}
BENCHMARK(BM_HexEntryByte);

void BM_DecimalEntry(benchmark::State& state)
{
    const std::string text = "  -2147483647";
    for (auto _ : state)
        benchmark::DoNotOptimize(numtext::decimalEntry(text));
}
BENCHMARK(BM_DecimalEntry);

void BM_RejectedText(benchmark::State& state)
{
    const std::string text = "zz";
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(numtext::hexEntry(text));
        } catch (const numtext::ConversionError&) {
        }
    }
}
BENCHMARK(BM_RejectedText);

void BM_HexDisplay(benchmark::State& state)
{
    std::int32_t v = 0x1F;
    for (auto _ : state)
        benchmark::DoNotOptimize(numtext::hexDisplay(v++, 3));
}
BENCHMARK(BM_HexDisplay);

void BM_DecimalDisplay(benchmark::State& state)
{
    std::int32_t v = -2147483647;
    for (auto _ : state)
        benchmark::DoNotOptimize(numtext::decimalDisplay(v++));
}
BENCHMARK(BM_DecimalDisplay);

}  // namespace

BENCHMARK_MAIN();
