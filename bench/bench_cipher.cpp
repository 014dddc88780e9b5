// Our CRijndael against OpenSSL's AES-128 in one run, reported as ratios
// ours / OpenSSL of median times. The reference is OpenSSL's low-level
// AES_set_encrypt_key / AES_encrypt (deprecated in OpenSSL 3, still present),
// its table-driven path, with AES-NI masked through OPENSSL_ia32cap
// (run-cipher.sh sets it). EVP ECB is timed too for the single block: with
// AES-NI masked it takes OpenSSL's SSSE3 vector-permute path where the CPU
// has it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/evp.h>

#include "ChecksumBlock.h"
#include "Rijndael.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const char kKey[16] = "M@rl0wGrove2011";
const char kChain[16] = {};
const char kText[] = "2009-5-712345";

void BM_OursEncryptBlock(benchmark::State& state)
{
    CRijndael cipher;
    cipher.SetupKey(kKey, kChain, 16, 16);
    char block[16] = "2009-5-712345";
    for (auto _ : state) {
        cipher.EncryptSingleBlock(block, block); // chained: each block waits for the last
        benchmark::DoNotOptimize(block);
    }
}

void BM_OpenSslEncryptBlock(benchmark::State& state)
{
    AES_KEY key;
    AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(kKey), 128, &key);
    unsigned char block[16] = "2009-5-712345";
    for (auto _ : state) {
        AES_encrypt(block, block, &key);
        benchmark::DoNotOptimize(block);
    }
}

void BM_OpenSslEvpEncryptBlock(benchmark::State& state)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(kKey), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    unsigned char block[16] = "2009-5-712345";
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(ctx, block, &written, block, 16);
        benchmark::DoNotOptimize(block);
    }
    EVP_CIPHER_CTX_free(ctx);
}

// What one usage record costs: key set-up (both directions, as the class
// always prepares them), one block and the hex text.
void BM_OursChecksum(benchmark::State& state)
{
    for (auto _ : state) {
        std::string hex = ChecksumHexOfAnsiText(kText);
        benchmark::DoNotOptimize(hex.data());
    }
}

void BM_OursSetupAndBlock(benchmark::State& state)
{
    char block[16] = "2009-5-712345";
    for (auto _ : state) {
        CRijndael cipher;
        cipher.SetupKey(kKey, kChain, 16, 16);
        cipher.EncryptSingleBlock(block, block);
        benchmark::DoNotOptimize(block);
    }
}

void BM_OpenSslSetupAndBlock(benchmark::State& state)
{
    unsigned char block[16] = "2009-5-712345";
    for (auto _ : state) {
        AES_KEY key;
        AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(kKey), 128, &key);
        AES_encrypt(block, block, &key);
        benchmark::DoNotOptimize(block);
    }
}

constexpr int kRepetitions = 15;

BENCHMARK(BM_OursEncryptBlock)->Repetitions(kRepetitions);
BENCHMARK(BM_OpenSslEncryptBlock)->Repetitions(kRepetitions);
BENCHMARK(BM_OpenSslEvpEncryptBlock)->Repetitions(kRepetitions);
BENCHMARK(BM_OursChecksum)->Repetitions(kRepetitions);
BENCHMARK(BM_OursSetupAndBlock)->Repetitions(kRepetitions);
BENCHMARK(BM_OpenSslSetupAndBlock)->Repetitions(kRepetitions);

// Prints as usual and keeps each benchmark's median for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the output is often piped

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    double Median(const std::string& name) const
    {
        auto it = m_medians.find(name);
        return it == m_medians.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_medians;
};

// A benchmark of a wrong cipher would be meaningless: check agreement first.
bool OutputsAgree()
{
    char ours[16];
    CRijndael cipher;
    cipher.SetupKey(kKey, kChain, 16, 16);
    const char block[16] = "2009-5-712345";
    cipher.EncryptSingleBlock(block, ours);

    unsigned char theirs[16];
    AES_KEY key;
    AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(kKey), 128, &key);
    AES_encrypt(reinterpret_cast<const unsigned char*>(block), theirs, &key);
    return std::memcmp(ours, theirs, 16) == 0;
}

void PrintRatio(const RatioReporter& r, const char* label, const char* ours, const char* theirs)
{
    const double a = r.Median(ours), b = r.Median(theirs);
    if (a > 0 && b > 0)
        std::printf("  %-34s %7.2f ns / %7.2f ns = %.2fx\n", label, a, b, a / b);
}

} // namespace

int main(int argc, char** argv)
{
    if (!OutputsAgree()) {
        std::fprintf(stderr, "CRijndael and OpenSSL disagree on the AES-128 block\n");
        return 1;
    }
    const char* cap = std::getenv("OPENSSL_ia32cap");
    std::printf("OPENSSL_ia32cap=%s\n", cap ? cap : "(unset: OpenSSL may use AES-NI)");

    // Interleaving the repetitions spreads load from other processes on a
    // shared machine over both sides of each ratio.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char onlyAggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {interleave, onlyAggregates});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios ours / OpenSSL (median real time):\n");
    PrintRatio(reporter, "single block", "BM_OursEncryptBlock", "BM_OpenSslEncryptBlock");
    PrintRatio(reporter, "single block vs EVP ECB", "BM_OursEncryptBlock", "BM_OpenSslEvpEncryptBlock");
    PrintRatio(reporter, "full checksum (set-up+block+hex)", "BM_OursChecksum", "BM_OpenSslSetupAndBlock");
    PrintRatio(reporter, "set-up + block", "BM_OursSetupAndBlock", "BM_OpenSslSetupAndBlock");
    return 0;
}
