// Every region spelling selects exactly the records bcftools view -r selects for it, on
// contigs longer than an index's 16,384-base window, through a .tbi, a .csi and a BCF's
// .csi. bcftools reads CHROM:START as one position and knows no commas, braces or
// CHROM:-END, so each case gives the spelling bcftools reads the same stretch by.

#include "formats/vcf_reader.h"
#include "tests/common/genome_fixture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;

class RegionsLikeBcftools : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path dir =
            fs::temp_directory_path() / ("zelnor-regions-bcftools-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fixture = new test::GenomeFixture(test::makeLongGenomeFixture(dir));
        // The same bgzipped VCF with a .csi instead of a .tbi.
        csiVcf = new fs::path(dir / "csi.vcf.gz");
        fs::copy_file(fixture->vcfGz, *csiVcf);
        if (tbx_index_build(csiVcf->c_str(), 14, &tbx_conf_vcf) != 0) {
            throw std::runtime_error("cannot index " + csiVcf->string());
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(fixture->dir);
        delete fixture;
        delete csiVcf;
    }
    void SetUp() override {
        if (std::system("bcftools --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "bcftools is not installed (apt-get install bcftools)";
        }
    }

    static std::vector<std::string> ours(const fs::path& vcf, std::vector<std::string> regions) {
        VcfInput input;
        input.vcfPath = vcf.string();
        input.referencePath = fixture->reference.string();
        input.regions = std::move(regions);
        input.flankBases = 400;
        VcfReader reader(input);
        std::vector<std::string> names;
        while (auto record = reader.next()) {
            names.push_back(record->name);
        }
        return names;
    }

    static std::vector<std::string> bcftools(const fs::path& vcf, const std::string& regions) {
        const std::string command =
            "bcftools view -H -r '" + regions + "' '" + vcf.string() + "' | cut -f3";
        std::vector<std::string> names;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return names;
        }
        char line[256];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string name(line);
            if (!name.empty() && name.back() == '\n') {
                name.pop_back();
            }
            names.push_back(name);
        }
        EXPECT_EQ(::pclose(pipe), 0) << command;
        return names;
    }

    static inline test::GenomeFixture* fixture = nullptr;
    static inline fs::path* csiVcf = nullptr;
};

TEST_F(RegionsLikeBcftools, EverySpellingSelectsWhatBcftoolsSelects) {
    struct Case {
        std::vector<std::string> ours;
        std::string bcftools;
    };
    const Case cases[] = {
        {{"chr1"}, "chr1"},
        {{"chrX"}, "chrX"}, // the record beyond the contig's end too
        {{"chr1:20001"}, "chr1:20001-"},
        {{"chr1:1"}, "chr1:1-"},
        {{"chr1:16000-"}, "chr1:16000-"},
        {{"chr1:1-54000"}, "chr1:1-54000"},
        {{"chr1:-40000"}, "chr1:1-40000"},
        {{"chr1:16384-33000"}, "chr1:16384-33000"},
        {{"chr1:10,000-45,000"}, "chr1:10000-45000"},
        {{"{chrX}:12000"}, "chrX:12000-"},
        {{"chrX:35000-99999999999999999"}, "chrX:35000-"},
        {{"chr1:40001", "chrX:5000-"}, "chr1:40001-,chrX:5000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bcftools);
        for (const fs::path& vcf : {fixture->vcfGz, *csiVcf, fixture->bcf}) {
            SCOPED_TRACE(vcf.filename().string());
            const std::vector<std::string> expected = bcftools(vcf, c.bcftools);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(ours(vcf, c.ours), expected);
        }
    }
}

} // namespace
} // namespace zelnor::formats
