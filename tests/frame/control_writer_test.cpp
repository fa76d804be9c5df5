// control.new and the default control: their lines, their file names, and reading them back.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/control_writer.h"
#include "helpers/reader_fixture.h"

using ControlWriter = StoreTest;

static std::vector<std::string> Lines(const std::string& text)
{
    // getline drops the line ends, and a line end at the close of the text adds no empty entry:
    // "a\nb\n" gives two lines. An empty line in between is kept as an empty string.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line of a data set such as "F 2" (not "F 21"), empty when the file has none.
static std::string LineOf(const std::string& text, const std::string& key)
{
    // The first match is returned. For the key "F 2", a line "F 21 0.5" is passed over because a
    // digit follows the key, while "F 2 UW" and a bare "F 2" match. Tests for a data set that must
    // be absent expect the empty result.
    for (const std::string& line : Lines(text))
        if (line.compare(0, key.size(), key) == 0 && (line.size() == key.size() || !std::isdigit(line[key.size()])))
            return line;
    return "";
}

// The data-set keys of a file in their order: letter, and number for the letters that have one.
static std::string Keys(const std::string& text)
{
    std::string keys;
    for (const std::string& line : Lines(text)) {
        std::istringstream in(line);
        std::string letter, number;
        in >> letter;
        if (letter != "T" && letter != "S" && letter != "I") in >> number;
        keys += letter + (number.empty() ? "" : " " + number) + ",";
    }
    return keys;
}

TEST_F(ControlWriter, DefaultSettingsGiveThePlainDataSets)
{
    ASSERT_EQ(0, WriteControlNew());
    const std::string text = dir.Read("control.new");
    // F 4 and F 11 are written: 50 iterations and a Shields value of -0.047 lie outside their ranges.
    EXPECT_EQ("T,F 2,F 4,F 7,F 11,F 16,G 1,G 3,P 2,P 3,W 1,W 2,K 1,K 2,K 3,K 4,K 5,K 6,", Keys(text));
    EXPECT_EQ("T   " + std::string(30, ' ') + "title field", LineOf(text, "T"));
    // The letters fill a field of 20 characters, blank by default, and 8 more blanks stand before
    // the comment. F 7 below does the same with 8 and 3.
    EXPECT_EQ("F 2" + std::string(20 + 8, ' ') + "run choice", LineOf(text, "F 2"));
    EXPECT_EQ("F 4 0.500000 50 0.010000    morphology data", LineOf(text, "F 4"));
    EXPECT_EQ("F 7" + std::string(8 + 3, ' ') + "run options", LineOf(text, "F 7"));
    EXPECT_EQ("F 11 2.650000 -0.047000", LineOf(text, "F 11"));
    EXPECT_EQ("F 16 -2.000000   roughness in meters", LineOf(text, "F 16"));
    EXPECT_EQ("G 1 300 300 11 1    grid and array sizes", LineOf(text, "G 1"));
    EXPECT_EQ("G 3 0.000000 0.100000 0.200000 0.300000 0.400000 0.500000 0.600000 0.700000 0.800000 "
              "0.900000 1.000000  vertical grid distribution",
              LineOf(text, "G 3"));
    EXPECT_EQ("P 3 2 2 2 1 ", LineOf(text, "P 3"));
    EXPECT_EQ("W 2 0", LineOf(text, "W 2"));
    EXPECT_EQ("K 3 0.800000 0.800000 0.800000 0.200000 0.500000 0.500000 ", LineOf(text, "K 3"));
    EXPECT_EQ("K 4 1 1 1 5 1 1 ", LineOf(text, "K 4"));
    // Comments hold no upper-case letter, so each line starts exactly one data set.
    for (const std::string& line : Lines(text))
        for (std::size_t p = 1; p < line.size(); ++p) EXPECT_FALSE(std::isupper(line[p])) << line;
}

TEST_F(ControlWriter, LettersAreWrittenWithoutZerosOrLineEnds)
{
    // As the reader stores them, with NUL bytes where nothing was read.
    std::memset(RunChoice, 0, sizeof RunChoice);
    // Four bytes are copied without a terminator: the blank, U, W and the line end. The bytes
    // after them stay NUL, and both these and the line end have to come out as blanks.
    std::memcpy(RunChoice, " UW\n", 4);
    std::memset(RunOptions, 0, sizeof RunOptions);
    std::memcpy(RunOptions + 1, " P\n", 3);
    WriteControlNew();
    const std::string text = dir.Read("control.new");
    EXPECT_EQ(std::string::npos, text.find('\0'));
    // " UW" takes 3 of the 20 characters and leaves 17 blanks, the stored line end being one of
    // them. For F 7, " P" takes 2 of 8 and leaves 6.
    EXPECT_EQ("F 2 UW" + std::string(17, ' ') + "        run choice", LineOf(text, "F 2"));
    EXPECT_EQ("F 7 P" + std::string(6, ' ') + "   run options", LineOf(text, "F 7"));
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ("F 2", lines.at(1).substr(0, 3));
    EXPECT_EQ("F 4", lines.at(2).substr(0, 3));          // no line of its own for a stored line end
}

TEST_F(ControlWriter, OptionalDataSetsFollowTheirConditions)
{
    // set changes the defaults, key picks the line from control.new and line is its exact text.
    // The cases at their ranges show that F 4 and F 11, which the defaults do write, are left out
    // at these values. For F 30 one flag left at zero suppresses the whole data set.
    const struct {
        const char* what;
        std::function<void()> set;
        const char* key;
        const char* line;                                // "" when the data set is not written
    } cases[] = {
        {"debug letter D", [] { DebugLetter = 'D'; }, "F 1", "F 1 D"},
        {"debug letter E", [] { DebugLetter = 'E'; }, "F 1", ""},
        {"F 4 at its ranges", [] { SedimentIterations = 500; MorphologyFactor = 0.5005; }, "F 4", ""},
        {"F 11 at its ranges", [] { CriticalShields = 0.047; }, "F 11", ""},
        {"F 10 letter", [] { SedimentFormula = 'E'; }, "F 10", "F 10 E   sediment formula"},
        {"F 25 needs option P", [] { ExtraFrictionMode = 2; }, "F 25", ""},
        {"F 27", [] { SedimentSOU = 1; }, "F 27", "F 27 1"},
        {"F 30 one flag zero", [] { for (int e = 0; e < 5; ++e) BedConcentrationFlags[e] = 1; }, "F 30", ""},
        {"F 36", [] { FreeSurfaceMethod = 12; }, "F 36", "F 36 12 free surface option"},
        {"F 37", [] { FlagTSC = 2; }, "F 37", "F 37 2 transient sediment computation"},
        {"G 6", [] { ReferenceCell = 9; ReferenceGroup = 2; }, "G 6", "G 6 9 0 2 0.100000 0.010000 free surface parameters"},
        {"S without grain size", [] { NoSizes = 2; GrainSize[1] = 0.001; }, "S 2", ""},
        {"I of a grain size", [] { NoSizes = 2; GrainSize[1] = 0.001; InflowConcI[1] = 0.5; }, "I 1", "I 1 0.500000"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Defaults come back before every case, so a setting from one case cannot make a data set
        // appear in the next. set has to run after this, or its change would be lost.
        SetDefaultSettings();
        k.set();
        WriteControlNew();
        EXPECT_EQ(k.line, LineOf(dir.Read("control.new"), k.key));
    }
}

TEST_F(ControlWriter, TimeStepLinesOfSteadyAndTransientRuns)
{
    // F 17 is written above 1e-10 and F 33 above 1e-20. 1e-15 lies between the two and gives F 33
    // alone, printed as 0.000000 with six decimals; 1e-20 is not above its limit and gives
    // neither. No line end follows the F 17 comment, so the next data set stands on the same line
    // and LineOf would not find it.
    const struct { double timeStep, rhieChow; const char* written; } cases[] = {
        {1e-20, 1.0, ""},                                                         // steady: neither
        {1e-15, 1.0, "\nF 33 0.000000 1\n"},
        {2.5, 1.0, "\nF 17 2.500000 time step in secondsF 33 2.500000 1\n"},     // one line
        {2.5, 0.5, "\nF 17 2.500000 time step in secondsF 21 0.500000 rhiechow relaxation\nF 33 2.500000 1\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.written);
        TimeStep = k.timeStep;
        RhieChowRelaxation = k.rhieChow;
        WriteControlNew();
        const std::string text = dir.Read("control.new");
        EXPECT_EQ(k.timeStep > 1e-10, text.find("F 17") != std::string::npos);
        EXPECT_EQ(k.timeStep > 1e-20, text.find("F 33") != std::string::npos);
        // An empty string is found in any text, so the steady case rests on the two checks above.
        if (*k.written) {
            EXPECT_NE(std::string::npos, text.find(k.written));
        }
    }
}

TEST_F(ControlWriter, EachProcessWritesAFileOfItsOwn)
{
    const struct { int count, rank, fileBlock; const char* name; } cases[] = {
        {1, 0, 0, "control.new"},
        {1, 0, 1, "control.new"},                        // F 308 does not change the name
        {3, 0, 1, "control.new"},
        {3, 2, 3, "control.mpi3.new"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A directory for each case, so a control.new from an earlier one cannot satisfy the
        // checks on existence and content.
        WorkDir own;
        ProcessCount = k.count;
        ProcessRank = k.rank;
        FileBlockNumber = k.fileBlock;
        EXPECT_EQ(k.name, ControlNewFileName());
        EXPECT_EQ(0, WriteControlNew());
        EXPECT_EQ(k.name == std::string("control.new"), own.Exists("control.new"));
        EXPECT_NE("", own.Read(k.name));
        // Rank 0 leaves the name out of the log, even with three processes; a higher rank has to
        // give it.
        const bool named = own.Read(LogFileName).find(k.name) != std::string::npos;
        EXPECT_EQ(k.rank > 0, named);
    }
}

TEST_F(ControlWriter, FileThatCannotBeOpenedEndsWithMinusFour)
{
    const struct { const char* name; int (*write)(); } cases[] = {
        {"control.new", WriteControlNew}, {"control", WriteDefaultControl}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        WorkDir own;
        std::filesystem::create_directory(k.name);       // a directory cannot be opened for writing
        // Both writers end the run here instead of returning, so the code comes from ExitCodeOf,
        // and the status line and log are checked afterwards.
        EXPECT_EQ(-4, ExitCodeOf([&] { k.write(); }));
        EXPECT_EQ("cannot open file '" + std::string(k.name) + "' ", std::string(StatusLine));
        EXPECT_NE(std::string::npos, own.Read(LogFileName).find(k.name));
    }
}

TEST_F(ControlWriter, DefaultControlIsReadBack)
{
    // These sizes go into the default file, so they have to be set before it is written. Five
    // levels give G 3 four steps of 25 from 0 to 100, which makes zdistrib[4] 3 * 25 = 75 after
    // reading.
    NoGridLinesI = 20;
    NoGridLinesJ = 10;
    NoLevels = 5;
    ASSERT_EQ(0, WriteDefaultControl());
    EXPECT_EQ("T   " + std::string(29, ' ') + "title field \n"
              "G 1 20 10 5 1     grid and array sizes\n"
              "G 3 0.000000 25.000000 50.000000 75.000000 100.000000      vertical grid distribution\n"
              "W 1 50.000000 1.000000 1.000000\n"
              "W 2 3 1 10 20\n"
              "K 1 40000 60000\n"
              "K 2 0 1\n",
              dir.Read("control"));
    ASSERT_FALSE(ExitCodeOf([] { kread(); }));
    EXPECT_EQ(5, NoLevels);
    EXPECT_DOUBLE_EQ(75.0, zdistrib[4]);
    EXPECT_EQ(10, W2Lines[2]);
    EXPECT_EQ(60000, LevelUpdateInterval);
}

// Settings away from their defaults in every data set that control.new writes and that the
// reader accepts without data sets that control.new leaves out (F 37 needs F 64 and N).
static void SetRoundTripSettings()
{
    std::memcpy(Title + 1, " round trip ", 12);
    DebugLetter = 'C';
    std::memset(RunChoice, ' ', sizeof RunChoice);
    // The blank before U is position 0, so C stands in position 9 and the line end in position 10.
    // Filling with blanks first keeps NUL bytes and old letters out of the positions behind them.
    std::memcpy(RunChoice, " UWMHEYKLC\n", 11);      // a letter in position 9 stays in position 9
    MorphologyFactor = 0.6;
    SedimentIterations = 20;
    MorphologyTolerance = 0.02;
    RijnRefConcCoef = 0.02;
    RijnShearExponent = 1.6;
    RijnParticleExponent = 0.4;
    std::memset(RunOptions + 1, ' ', 8);
    // The reader sets ExtraFrictionMode to 1 on the letter P, so letters and flags have to agree
    // here as they do after reading; otherwise the second file could differ without a reading
    // error.
    std::memcpy(RunOptions + 1, " PN\n", 4);
    ExtraFrictionMode = 1;
    RunOptionN = 1;
    F8Value = 0.3;
    F9Value = 2.0;
    SedimentFormula = 'E';
    SedimentDensity = 2.5;
    CriticalShields = 0.05;
    F12Value = 2.0;
    Roughness = 0.05;
    TimeStep = 2.5;
    RhieChowRelaxation = 0.5;
    AcceleratedDeposition = 0.5;
    AcceleratedDepositionValue = 0.25;
    F25Fraction1 = 0.4;
    F25Value2 = 3.0;
    F25Fraction3 = 0.6;
    F25Fraction4 = 0.7;
    F25Integer = 4;
    SolidFraction = 0.6;
    SedimentSOU = 1;
    // The flags become 1 to 6. None may be zero, because a single zero leaves F 30 out of the file
    // and so out of the comparison.
    for (int e = 0; e < 6; ++e) BedConcentrationFlags[e] = e + 1;
    InnerIterations = 7;
    FreeSurfaceMethod = 18;
    NoGridLinesI = 20;
    NoGridLinesJ = 15;
    NoLevels = 5;
    NoSizes = 2;
    // z counts from 0 and zdistrib from 1, hence k - 1. The steps are uneven, so an evenly spaced
    // distribution cannot pass for them.
    const double z[] = {0.0, 0.2, 0.45, 0.7, 1.0};
    for (int k = 1; k <= 5; ++k) zdistrib[k] = z[k - 1];
    ReferenceCell = 7;
    ReferenceCell2 = 3;
    ReferenceGroup = 2;
    PointLevelRelaxation = 0.3;
    LevelUpdateResidual = 0.005;
    NoG7Records = 2;
    G7Records[1] = {{1, 2, 3, 4, 5, 6, 7, 8}, {0.5, 1.5, 2.5, 3.5}};
    G7Records[2] = {{0, -1, 0, 2, 0, 0, 0, 9}, {-4.25, 0.0, 1e3, 7.125}};
    NoInitialValues = 1;
    InitialValues[1] = {0.0, 0.5, -0.1, 0.01, 2.0, 0.003, 0.0004};
    NoGroupSedimentInflow = 1;
    GroupSedimentInflow[1].group = 3;
    GroupSedimentInflow[1].conc[1] = 0.001;
    GroupSedimentInflow[1].conc[2] = 0.25;
    NoBlockingRegions = 2;
    BlockingRegions[1] = {1, 2, 5, 3, 6, 2, 4};
    // The second region ends at 21, 16 and 6, one past the 20, 15 and 5 set for the grid above.
    BlockingRegions[2] = {4, 10, 21, 2, 16, 2, 6};
    P2Value1 = 2.0, P2Value2 = 3.0, P2Value3 = 4.0, P2Value4 = 5.0, P2Value5 = 6.0;
    P3Integer1 = 3, PlanNumber = 4, PlanLevel = 3, GraphicsSize = 2;
    // Both groups need a grain size, because the S line is left out for a group without one.
    GrainSize[1] = 0.002, FallVelocity[1] = 0.2, InflowConcI[1] = 0.01;
    GrainSize[2] = 0.0005, FallVelocity[2] = 0.05, InflowConcI[2] = 0.02;
    StricklerCoefficient = 40.0, W1Value2 = 2.0, InitialWaterLevel = 5.5;
    NoW2Lines = 3;
    W2Lines[1] = 2, W2Lines[2] = 8, W2Lines[3] = 12;
    MWallNo = 1;
    MWall[1] = {1, -1, 5, 2, 6, 1, 3};
    NoMovePointCount = 2;
    NoMovePointI[1] = 3, NoMovePointJ[1] = 4, NoMovePointI[2] = 10, NoMovePointJ[2] = 12;
    NoAttractionRecords = 2;
    AttractionRecords[1] = {5, 6, 2, 1.5, 2.5};
    AttractionRecords[2] = {0, 15, 3, -0.75, 40.0};
    iterGlobalMax = 100, LevelUpdateInterval = 200;
    K2Integer1 = 1, SurfaceUpdateFlag = 0;
    // The tables count from 0 and the settings from 1, so entry e takes e - 1: RelaxationFactor[4]
    // is 0.3 and SolverIterations[4] is 6.
    const double relax[] = {0.7, 0.6, 0.5, 0.3, 0.4, 0.45};
    const int sweeps[] = {2, 3, 4, 6, 2, 9}, accel[] = {1, 0, 2, 0, 3, 0}, scheme[] = {1, 2, 0, 0, 1, 3};
    for (int e = 1; e <= 6; ++e) {
        RelaxationFactor[e] = relax[e - 1];
        SolverIterations[e] = sweeps[e - 1];
        SolverAcceleration[e] = accel[e - 1];
        ConvectionScheme[e] = scheme[e - 1];
    }
}

// Without a line end find gives npos, and npos + 1 wraps to 0, so the whole text comes back.
static std::string WithoutFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST_F(ControlWriter, ReadBackGivesTheSameSettings)
{
    // Every written value differs from its default and from its neighbours, so a value the reader
    // misses or puts in another place changes the second file.
    SetRoundTripSettings();
    ASSERT_EQ(0, WriteControlNew());
    const std::string first = dir.Read("control.new");
    ASSERT_EQ(std::string::npos, first.find("F 37"));
    dir.Write("control", first);
    ASSERT_FALSE(ExitCodeOf([] { kread(); })) << Log();
    // Ten characters are compared, up to C in position 9; the line end stored after it is left
    // out, as the writer puts a blank in its place.
    EXPECT_EQ(0, std::memcmp(RunChoice, " UWMHEYKLC", 10));
    EXPECT_EQ(1, ExtraFrictionMode);
    EXPECT_DOUBLE_EQ(2.5, TimeStep);
    EXPECT_EQ(2, NoMovePointCount);
    EXPECT_EQ(12, NoMovePointJ[2]);
    EXPECT_EQ(2, AttractionRecords[1].type);
    // This replaces control.new with the settings as they stand after reading, while first still
    // holds the earlier text.
    ASSERT_EQ(0, WriteControlNew());
    // T is left out: the title comes back with the blanks that follow the letter.
    EXPECT_EQ(WithoutFirstLine(first), WithoutFirstLine(dir.Read("control.new")));
}
