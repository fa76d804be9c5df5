// Control data sets F 200 to F 337: accepted and refused values, messages, indexed tables,
// the thread count, the residual-history file and the discharge per block.
#include <omp.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "helpers/reader_fixture.h"
#include "helpers/text.h"
#include "helpers/run_flumo.h"

using DataSetsF200to337 = StoreTest;

// A row gives an accepted text, a refused text and the message expected for the refused one. The
// rows can be read alone: a row that needs another data set first, such as the G 1 before F 318,
// carries it in both of its texts.
TEST_F(DataSetsF200to337, EachCheckedDataSetAcceptsAndRefuses)
{
    // Where a range has an edge, the two texts sit on either side of it: F 201 takes 5 and refuses
    // 6, F 265 takes 0.001 and 0.999 and refuses 0.0009 and 0.9991. A data set with several
    // parameters or two edges gets several rows, so that one check does not hide another. The
    // upper limit of F 318 is the number of grid lines in j plus one: 301 passes without a G 1,
    // and after G 1 10 20 11 1 the limit is 20 + 1 = 21, so 21 passes and 22 is refused.
    const RefusedCase cases[] = {
        {"F 200 1 0 0\n", "F 200 0 1 1\n", "Error for F 200 in control"},
        {"F 200 1 1e-3 1e-3\n", "F 200 1 -1 0\n", "Error for F 200 in control"},
        {"F 200 2 0 0 0.1 0\n", "F 200 2 1 1 0.1 -1\n", "Error for F 200 in control"},
        {"F 200 2 1 1 0 0\n", "F 200 2 1 1 0.1\n", "Error for F 200 in control"},
        {"F 201 5 1 1\n", "F 201 6 1 1\n", "Error for F 201 in control"},
        {"F 201 1 1 1\n", "F 201 1 0 1\n", "Error for F 201 in control"},
        {"F 201 1 1 1\n", "F 201 1 1 0\n", "Error for F 201 in control"},
        {"F 202 0 0\n", "F 202 0 -0.1\n", "Error for F 202 in control"},
        {"F 202 1 0.05\n", "F 202 -1 0.05\n", "Error for F 202 in control"},
        {"F 203 -4\n", "F 203 x\n", "Error for F 203 in control"},
        {"F 206 0\n", "F 206 -1\n", "Error for F 206 in control"},
        {"F 206 1\n", "F 206\n", "Error for F 206 in control"},
        {"F 208 1\n", "F 208 x\n", "Error for F 208 in control\n"},
        {"F 212 0\n", "F 212 -1\n", "Error for F 212 in control\n"},
        {"F 213 0 -1.5\n", "F 213 -1 0\n", "Error for F 213 in control\n"},
        {"F 214 0 30 1 1 1\n", "F 214 -1 30 1 1 1\n", "Error for F 214 in control\n"},
        {"F 214 1 30 1 1 1\n", "F 214 1 30 1 1\n", "Error for F 214 in control\n"},
        {"F 215 0 -1\n", "F 215 -1 0\n", "Error for F 215 in control\n"},
        {"F 216 0 -1\n", "F 216 -1 0\n", "Error for F 216 in control\n"},
        {"F 217 0 -1 -1\n", "F 217 -1 0 0\n", "Error for F 217 in control\n"},
        {"F 218 5\n", "F 218 x\n", "Error for F 218 in control"},
        {"F 224 1e-3\n", "F 224 x\n", "Error for F 224 in control"},
        {"F 232 1 2 0.5\n", "F 232 1 2\n", "Error for F 232 in control"},
        {"F 233 1\n", "F 233 x\n", "Error for F 233 in control"},
        {"F 234 2\n", "F 234 x\n", "Error for F 234 in control\n"},
        {"F 236 1 0 0 0.8\n", "F 236 1 0 0\n", "Error for F 236 in control\n"},
        {"F 237 9 5.0\n", "F 237 10 5.0\n", "Error for F 237 in control\n"},
        {"F 237 1 0.5\n", "F 237 0 5.0\n", "Error for F 237 in control\n"},
        {"F 237 3 1e-20\n", "F 237 3 -1\n", "Error for F 237 in control\n"},
        {"F 237 3 1e-20\n", "F 237 3 0.0\n", "Error for F 237, group 3: discharge is too low\n"},
        {"F 238 0 -20000\n", "F 238 -1 0\n", "Error for F 238 in control\n"},
        {"F 238 1 5\n", "F 238 1 -20001\n", "Error for F 238 in control\n"},
        {"F 238 1 5\n", "F 238 -1\n",
         "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n"},
        {"F 239 0 0\n", "F 239 0 -1\n", "Error for F 239 in control\n"},
        {"F 241 0\n", "F 241 -1\n", "Error for F 241 in control\n"},
        {"F 242 1\n", "F 242 0\n", "Error for F 242 in control\nInvalid number on data set: 0\n"},
        {"F 242 100\n", "F 242 x\n", "Error for F 242 in control\nHave not read any integer\n"},
        {"F 244 0 1\n", "F 244 1.1 0.5\n", "Error for F 244 in control\n"},
        {"F 244 1 0\n", "F 244 0.5 -0.1\n", "Error for F 244 in control\n"},
        {"F 245 1 2 3\n", "F 245 1 2\n", "Error for F 245 in control\n"},
        {"F 246 1 0 0 0.1\n", "F 246 1 0 0\n", "Error for F 246 in control, not correct number of parameters\n"},
        {"F 247 1e7 0.3\n", "F 247 9e6 0.3\n", "Error for F 247 in control\n"},
        {"F 247 5e8 0.49\n", "F 247 5.1e8 0.3\n", "Error for F 247 in control\n"},
        {"F 247 1e7 0.01\n", "F 247 1e7 0\n", "Error for F 247 in control\n"},
        {"F 247 1e7 0.499\n", "F 247 1e7 0.5\n", "Error for F 247 in control\n"},
        {"F 250 9\n", "F 250 10\n", "Error for F 250 in control\n"},
        {"F 250 0\n", "F 250 -1\n", "Error for F 250 in control\n"},
        {"F 251 0\n", "F 251 -1\n", "Error for F 251 in control\n"},
        {"F 252 0\n", "F 252 -0.1\n", "Error for F 252 in control\n"},
        {"F 253 0\n", "F 253 -1\n", "Error for F 253 in control\n"},
        {"F 254 -3\n", "F 254 x\n", "Error for F 254 in control\n"},
        {"F 255 3\n", "F 255 -1\n", "Error for F 255 in control\n"},
        {"F 256 0\n", "F 256 -0.1\n", "Error for F 256 in control\n"},
        {"F 256 0.3\n", "F 256 x\n", "Error for F 256 in control\nHave not read any floating point number\n"},
        {"F 257 0\n", "F 257 -1\n", "Error for F 257 in control\n"},
        {"F 258 0\n", "F 258 -1\n", "Error for F 258 in control\n"},
        {"F 259 0\n", "F 259 -1\n", "Error for F 259 in control\n"},
        {"F 260 0\n", "F 260 -1\n", "Error for F 260 in control\n"},
        {"F 261 16 0\n", "F 261 0 -0.5\n", "Error for F 261 in control\n"},
        {"F 261 0 0.5\n", "F 261 -1 0.5\n", "Error for F 261 in control\n"},
        {"F 262 0 0\n", "F 262 1 -0.01\n", "Error for F 262 in control\n"},
        {"F 263 9 0\n", "F 263 10 0\n", "Error for F 263 in control\n"},
        {"F 263 1 1\n", "F 263 0 1\n", "Error for F 263 in control\n"},
        {"F 263 2 0\n", "F 263 2 -1\n", "Error for F 263 in control\n"},
        {"F 265 0.001\n", "F 265 0.9991\n", "Error for F 265 in control\n"},
        {"F 265 0.999\n", "F 265 0.0009\n", "Error for F 265 in control\n"},
        {"F 266 0 0 0\n", "F 266 0 0 -1\n", "Error for F 266 in control\n"},
        {"F 266 1 0.65 0\n", "F 266 -1 0.65 0\n", "Error for F 266 in control\n"},
        {"F 267 0\n", "F 267 -1\n", "Error for F 267 in control\n"},
        {"F 268 99\n", "F 268 100\n", "Error for F 268 in control\n"},
        {"F 268 0\n", "F 268 -1\n", "Error for F 268 in control\n"},
        {"F 269 0 0\n", "F 269 -1 1\n", "Error for F 269 in control\n"},
        {"F 269 2 3\n", "F 269 1\n", "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n"},
        {"F 269 2 3\n", "F 269 x\n", "Error for F 269 in control\n"},
        {"F 270 0 0.01 70\n", "F 270 3 0.5 80\n", "Error for F 270 in control"},
        {"F 270 0 0.01 70\n", "F 270 -1 1 1\n", "Error for F 270 in control"},
        {"F 270 0 0.01 70\n", "F 270 0 0.001 1\n", "Error for F 270 in control"},
        {"F 271 0\n", "F 271 -1\n", "Error for F 271 in control\n"},
        {"F 272 0\n", "F 272 -1\n", "Error for F 272 in control\n"},
        {"F 273 0\n", "F 273 -1\n", "Error for F 273 in control\n"},
        {"F 274 0\n", "F 274 -1\n", "Error for F 274 in control\n"},
        {"F 275 0 0\n", "F 275 1.44 -1\n", "Error for F 275 in control\n"},
        {"F 276 0\n", "F 276 -1\n", "Error for F 276 in control\n"},
        {"F 277 0\n", "F 277 -1\n", "Error for F 277 in control\n"},
        {"F 278 0\n", "F 278 -1\n", "Error for F 278 in control\n"},
        {"F 279 0\n", "F 279 -1\n", "Error for F 279 in control\n"},
        {"F 280 0\n", "F 280 -1\n", "Error for F 280 in control\n"},
        {"F 281 0 0\n", "F 281 0 -1\n", "Error for F 281 in control\n"},
        {"F 282 0\n", "F 282 -1\n", "Error for F 282 in control\n"},
        {"F 283 0\n", "F 283 -1\n", "Error for F 283 in control\n"},
        {"F 284 0\n", "F 284 -1\n", "Error for F 284 in control\n"},
        {"F 285 0 0\n", "F 285 0 -1\n", "Error for F 285 in control\n"},
        {"F 287 0\n", "F 287 -1\n", "Error for F 287 in control\n"},
        {"F 287 6 1 1\n", "F 287 6 2.0 1.0\n", "Error for F 287 6 in control\n"},
        {"F 287 6 0 2\n", "F 287 6 -0.5 1\n", "Error for F 287 6 in control\n"},
        {"F 287 7 2 1\n", "F 287 6 1\n", "Error for F 287 6 in control\n"},
        {"F 289 0 0 0 0\n", "F 289 0 0 0 -1\n", "Error for F 289 in control\n"},
        {"F 289 1 2 3 4\n", "F 289 1 2 3\n",
         "Error for F 289 in control\nThere should be four integers on the data set. Now there is 3\n"},
        {"F 289 1 2 3 4\n", "F 289 x\n",
         "Error for F 289 in control\nThere should be four integers on the data set. Now there is 0\n"},
        {"F 290 0 -5\n", "F 290 -1 0\n", "Error for F 290 in control\n"},
        {"F 291 0 0 0\n", "F 291 0 0 -1\n", "Error for F 291 in control\n"},
        {"F 292 0 1e-20\n", "F 292 0 0\n", "Error for F 292 in control\n"},
        {"F 292 1 1\n", "F 292 -1 1\n", "Error for F 292 in control\n"},
        {"F 293 1\n", "F 293 -1\n", "Error for F 293 in control\n"},
        {"F 294 0\n", "F 294 -1\n", "Error for F 294 in control\n"},
        {"F 295 0\n", "F 295 -1\n", "Error for F 295 in control\n"},
        {"F 296 0\n", "F 296 -1\n", "Error for F 296 in control\n"},
        {"F 297 2\n", "F 297 5\n", "Error for F 297 in control\n"},
        {"F 297 4\n", "F 297 1\n", "Error for F 297 in control\n"},
        {"F 298 0 2e20 -1e30\n", "F 298 0 2.1e20 1\n", "Error for F 298 in control\n"},
        {"F 298 1 0 0\n", "F 298 -1 0 0\n", "Error for F 298 in control\n"},
        {"F 298 1 0 0\n", "F 298 0 0 3e20\n", "Error for F 298 in control\n"},
        {"F 299 0\n", "F 299 -1\n", "Error for F 299 in control\n"},
        {"F 301 0\n", "F 301 -1\n", "Error for F 301 in control\n"},
        {"F 303 0\n", "F 303 -1\n", "Error for F 303 in control\n"},
        {"F 304 0\n", "F 304 -1\n", "Error for F 304 in control\n"},
        {"F 305 0\n", "F 305 -1\n", "Error for F 305 in control\n"},
        {"F 306 0\n", "F 306 -1\n", "Error for F 306 in control\n"},
        {"F 308 0\n", "F 308 -1\n", "Error for F 308 in control\n"},
        {"F 309 0\n", "F 309 -1\n", "Error for F 309 in control\n"},
        {"F 310 0\n", "F 310 -1\n", "Error for F 310 in control\n"},
        {"F 311 0\n", "F 311 -1\n", "Error for F 311 in control\n"},
        {"F 312 0\n", "F 312 -1\n", "Error for F 312 in control\n"},
        {"F 313 0\n", "F 313 -1\n", "Error for F 313 in control\n"},
        {"F 314 1 1\n", "F 314 2 0\n", "Error for F 314 in control\n"},
        {"F 314 0 0\n", "F 314 0 -1\n", "Error for F 314 in control\n"},
        {"F 315 0\n", "F 315 -1\n", "Error for F 315 in control\n"},
        {"F 316 0\n", "F 316 -1\n", "Error for F 316 in control\n"},
        {"F 317 98 1\n", "F 317 99 1\n", "Error for F 317 in control\n"},
        {"F 317 1 5\n", "F 317 0 1\n", "Error for F 317 in control\n"},
        {"F 317 5 1\n", "F 317 5 0\n", "Error for F 317 in control\n"},
        {"F 318 98 301\n", "F 318 98 302\n", "Error for F 318 in control\n"},
        {"F 318 1 1\n", "F 318 0 1\n", "Error for F 318 in control\n"},
        {"F 318 3 1\n", "F 318 3 0\n", "Error for F 318 in control\n"},
        {"G 1 10 20 11 1\nF 318 4 21\n", "G 1 10 20 11 1\nF 318 4 22\n", "Error for F 318 in control\n"},
        {"F 319 0\n", "F 319 -1\n", "Error for F 319 in control\n"},
        {"F 320 0\n", "F 320 -1\n", "Error for F 320 in control\n"},
        {"F 321 0\n", "F 321 -1\n", "Error for F 321 in control\n"},
        {"F 322 0 0\n", "F 322 -1 0\n", "Error for F 322 in control\n"},
        {"F 323 0\n", "F 323 -1\n", "Error for F 323 in control\n"},
        {"F 324 0\n", "F 324 -1\n", "Error for F 324 in control\n"},
        {"F 325 0\n", "F 325 -1\n", "Error for F 325 in control\n"},
        {"F 326 0 0\n", "F 326 5 -1\n", "Error for F 326 in control\n"},
        {"F 327 0\n", "F 327 -1\n", "Error for F 327 in control\n"},
        {"F 328 0\n", "F 328 -1\n", "Error for F 328 in control\n"},
        {"F 330 1e8 -1e8\n", "F 330 -1 0\n", "Error for F 330 in control\n"},
        {"F 330 0 1e8\n", "F 330 1.1e8 0\n", "Error for F 330 in control\n"},
        {"F 330 0 1e8\n", "F 330 0 -1.1e8\n", "Error for F 330 in control\n"},
    };
    // The accepted text matters as much as the refused one: without it a data set that was refused
    // whatever its values would still meet the expected message.
    for (const auto& k : cases) ExpectAcceptedThenRefused(k);
}

// The table above shows which values pass, but not where they end up. Here the numbers given to
// one data set differ from each other, so two parameters stored in swapped order make a comparison
// fail.
TEST_F(DataSetsF200to337, ValuesReachTheirSettings)
{
    // Eight data sets are read from one text, so this also shows that each one stops after its own
    // parameters and leaves the next data set to be found.
    ASSERT_FALSE(ReadControl("F 200 2 0.5 0.25 0.01 0.02\nF 202 1 0.05\nF 218 40 1234\nF 244 0.25 0.75\n"
                             "F 270 2 0.5 1.5\nF 287 6 0.25 4\nF 298 1 12.5 -3\nF 330 5e7 -2e7\n"));
    EXPECT_EQ(2, TurbulenceScaleMode);
    EXPECT_DOUBLE_EQ(0.5, TurbulenceScaleK);
    EXPECT_DOUBLE_EQ(0.25, TurbulenceScaleEps);
    // These two numbers are read because the first number of F 200 is 2; the text with mode 1
    // further down shows the other case.
    EXPECT_DOUBLE_EQ(0.01, MomentumResidualNorm);
    EXPECT_DOUBLE_EQ(0.02, ContinuityResidualNorm);
    EXPECT_EQ(1, LogInflowMode);
    EXPECT_DOUBLE_EQ(0.05, LogInflowRoughness);
    EXPECT_EQ(40, BugtrapIteration);
    EXPECT_EQ(1234, BugtrapCell);
    // This is the second number of F 244. The first one, 0.25, is not looked at here.
    EXPECT_DOUBLE_EQ(0.75, CornerFluxRelaxation);
    EXPECT_EQ(2, BedSlopePasses);
    // The order of F 270 is easy to mix up: its second number goes to CriticalBedSlope2 and its
    // third to CriticalBedSlope.
    EXPECT_DOUBLE_EQ(0.5, CriticalBedSlope2);
    EXPECT_DOUBLE_EQ(1.5, CriticalBedSlope);
    // The 6 of F 287 is followed by two factors. By the table above the lower one may be 0 or 1
    // but not 2.0 or -0.5, so 0.25 and 4 are an accepted pair.
    EXPECT_DOUBLE_EQ(0.25, RatingLowerFactor);
    EXPECT_DOUBLE_EQ(4.0, RatingUpperFactor);
    // The level is the third number of F 298; the 12.5 before it must not end up here.
    EXPECT_DOUBLE_EQ(-3.0, OpenFoamOutletLevel);
    // SlideStrength counts from 0, so entry 1 is the second number of F 330. That number may be
    // negative, while the first may not.
    EXPECT_DOUBLE_EQ(-2e7, SlideStrength[1]);

    // Mode 1 reads no norms: the numbers after it are comment text.
    ResetStore();
    ASSERT_FALSE(ReadControl("F 200 1 0.5 0.25 7 7\n"));
    // 0.001 is the value held when no norm is given. Had the two sevens been read as norms, this
    // would be 7.
    EXPECT_DOUBLE_EQ(0.001, MomentumResidualNorm);
}

// The second integer of F 218 may be left out, and the cell must then be 0 and not what an earlier
// F 218 has stored.
TEST_F(DataSetsF200to337, BugtrapCellWithoutSecondValueIsZero)
{
    // The first F 218 puts 1234 into the cell on purpose. With the second one alone, a 0 could
    // just as well be a value that was never written.
    ASSERT_FALSE(ReadControl("F 218 40 1234\nF 218 50 x\n"));
    EXPECT_EQ(50, BugtrapIteration);
    EXPECT_EQ(0, BugtrapCell);
}

TEST_F(DataSetsF200to337, ElasticConstantsFollowModulusAndPoissonRatio)
{
    // The reader accepts ratios above 0 and below 0.5, which keeps both divisors below away from
    // zero: 0.25 would be 0 at the one end, and 1 - 2 * 0.25 would be 0 at the other.
    ASSERT_FALSE(ReadControl("F 247 1e8 0.25\n"));
    EXPECT_DOUBLE_EQ(1e8 / (0.25 * 1.25), ElasticFactor);
    // This is the usual first Lamé constant, ratio * modulus / ((1 + ratio) * (1 - 2 * ratio)).
    // With the numbers given it is 0.25e8 / (1.25 * 0.5) = 4e7.
    EXPECT_DOUBLE_EQ(0.25 * 1e8 / (1.25 * 0.5), LameLambda);
}

// The first number of these data sets picks the entry and the second is stored in it, so one data
// set may be repeated for several groups or blocks. The text uses the highest index allowed, 9 for
// groups and 98 for blocks, to show that the tables reach that far.
TEST_F(DataSetsF200to337, IndexedDataSetsFillTheirEntry)
{
    ASSERT_FALSE(ReadControl("F 237 3 2.5\nF 237 9 1\nF 237 3 4.5\nF 263 2 1\nF 263 9 0\n"
                             "F 317 1 7\nF 317 98 3\nF 318 98 301\n"));
    EXPECT_DOUBLE_EQ(4.5, GroupDischargeGiven[3]);   // given twice: the last value holds
    EXPECT_DOUBLE_EQ(1.0, GroupDischargeGiven[9]);
    // -1 marks a group without a given discharge. The reader refuses -1 as input to F 237, so the
    // mark cannot be mistaken for a value from the file.
    EXPECT_DOUBLE_EQ(-1.0, GroupDischargeGiven[2]);
    EXPECT_EQ(1, GroupBoundaryKind[2]);
    EXPECT_EQ(0, GroupBoundaryKind[9]);
    // The same mark is used for the boundary kind, where 0 is a valid input and could not stand
    // for an entry that was not given.
    EXPECT_EQ(-1, GroupBoundaryKind[3]);
    EXPECT_EQ(7, BlockInletPressureColumn[1]);
    EXPECT_EQ(3, BlockInletPressureColumn[98]);
    // 301 is the highest value accepted while the default 300 lines in j are in force.
    EXPECT_EQ(301, BlockOutletPressureFlag[98]);
    // Here 0 can stand for an entry that was not given, because F 318 refuses 0 as its second
    // number.
    EXPECT_EQ(0, BlockOutletPressureFlag[1]);
}

// The limit of F 318 depends on G 1, which may come later in the file. The value is therefore
// checked when it is read and once more against the final grid, and both checks have to use the
// same limit, lines in j plus one.
TEST_F(DataSetsF200to337, OutletGridLineFitsTheFinalGrid)
{
    // Accepted against the default 300 lines in j, then made stale by a smaller G 1.
    EXPECT_EQ(1, ReadControl("F 318 5 200\nG 1 100 100 11 1\n"));
    // The grid ends with 100 lines in j, so the limit is 101 and 200 is too high. Comparing all of
    // the log after its header shows that the message is written once and nothing follows it.
    EXPECT_EQ("Error for F 318 in control\n", AfterHeader(Log()));

    ResetStore();
    // 101 is the highest value that fits 100 lines, so this is the accepted side of the same
    // limit.
    ASSERT_FALSE(ReadControl("F 318 5 101\nG 1 100 100 11 1\n"));
    EXPECT_EQ(101, BlockOutletPressureFlag[5]);

    // G 1 accepts up to INT_MAX / 4 lines in j: the line fits, on reading and after the first pass,
    // whether F 318 is given or not. The stale G 6 is refused after it, before any allocation.
    for (const char* text : {"G 1 4 536870911 3 1\nF 318 5 300\n", "G 1 4 536870911 3 1\n"}) {
        SCOPED_TRACE(text);
        ResetStore();
        // INT_MAX / 4 is 536870911, and one more still fits an int, so the limit of F 318 does not
        // wrap. G 6 500 fits when it is read but not after F 65 500, which is why it is refused in
        // the later check.
        EXPECT_EQ(1, ReadControl(std::string(text) + "G 6 500 0 1 0.5 0.01\nF 65 500 100 100 10 10\n"));
        // That the message names G 6 is the proof wanted here: a wrapped limit for F 318 would
        // have ended the run earlier with the message of F 318.
        EXPECT_EQ("Input error for G 6 in control\n", AfterHeader(Log()));
    }
}

TEST_F(DataSetsF200to337, ThreadCountIsTheSmallerOfValueAndMaximum)
{
    // The thread count belongs to the OpenMP runtime and not to the settings, so it outlasts this
    // test. It is kept here and put back at the end for the tests that run afterwards.
    const int before = omp_get_max_threads();
    // A maximum of 2 set by hand makes the expected text the same on machines with any number of
    // cores.
    omp_set_num_threads(2);
    ASSERT_FALSE(ReadControl("F 206 64\n"));
    EXPECT_TRUE(Contains(Log(), "Max. number of threads: 2, value F 206: 64\n"));
    EXPECT_TRUE(Contains(Log(), "Number of threads: 2 (F 206)\n"));
    // The smaller of 64 and 2 is taken. The result is checked in the setting and also in OpenMP
    // itself, since parallel regions follow the latter.
    EXPECT_EQ(2, NumThreads);
    EXPECT_EQ(2, omp_get_max_threads());
    // With dynamic adjustment switched off, the runtime does not choose a smaller team by its own
    // judgement.
    EXPECT_EQ(0, omp_get_dynamic());

    ResetStore();                                  // a smaller value holds; 0 stays 0
    // Reading F 206 can change the maximum held by OpenMP, so it is set to 2 again instead of
    // relying on what the reading before has left.
    omp_set_num_threads(2);
    ASSERT_FALSE(ReadControl("F 206 1\n"));
    EXPECT_TRUE(Contains(Log(), "Max. number of threads: 2, value F 206: 1\n"));
    EXPECT_EQ(1, NumThreads);
    ResetStore();
    ASSERT_FALSE(ReadControl("F 206 0\n"));
    // The maximum is not set again before this reading, so only the part of the line with the
    // given value is compared.
    EXPECT_TRUE(Contains(Log(), "value F 206: 0\n"));
    EXPECT_EQ(0, NumThreads);
    omp_set_num_threads(before);
}

TEST_F(DataSetsF200to337, WarningsAreWrittenAndReadingGoesOn)
{
    const std::string f235 = "Warning: The F 235 2 data set will only work when\n"
                             "not used in combination with the F 206 data set\n\n";
    const std::string f260 = "Error in control file. The F 260 data set will only work\n"
                             "when the F 37 data set is set to 2 or 3\n\n";
    const std::string f261 = "Warning: The combination of F 206 and F 261 data sets in the control file will\n"
                             "give incorrect residuals\n";
    const std::string f291 = "Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n";
    // The flag tells whether the warning must be in the log or must be missing from it. Rows with
    // false mostly look for a short piece of the text, which also catches a differently worded
    // rest. For F 261 the order counts: the warning is written when F 206 1 stands before it, but
    // not when it comes after. Of the values tried, 16 and 18 give the warning and 17 does not. F
    // 260 is different, as an F 37 that follows it is taken into account.
    const struct { const char* text; std::string warning; bool written; } cases[] = {
        {"F 235 2\n", f235, true},          {"F 235 21\n", "Warning: The F 235", false},
        {"F 260 0\n", "The F 260", false},  {"F 260 1\nF 37 2 F 64 11\n", "The F 260", false},
        {"F 206 1\nF 261 16 0.5\n", f261, true}, {"F 206 1\nF 261 18 0.5\n", f261, true},
        {"F 261 16 0.5\nF 206 1\n", f261, false}, {"F 206 1\nF 261 17 0.5\n", f261, false},
        {"F 291 0 0 0\n", f291, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        ResetStore();
        // F 20 3 is added behind each text as a probe: if RunChoicePasses is 3 afterwards, the
        // reader has gone on past the warning.
        ASSERT_FALSE(ReadControl(std::string(k.text) + "F 20 3\n"));
        EXPECT_EQ(k.written, Contains(Log(), k.warning));
        EXPECT_EQ(3, RunChoicePasses);
    }
}

// F 260 without the sediment modes 2 or 3 of F 37 (given before or after it) ends the run.
TEST_F(DataSetsF200to337, F260WithoutSedimentModeEndsTheRun)
{
    // The first text has no F 37, so the mode in force without one does not satisfy F 260 either.
    // The third gives F 37 last, so the outcome cannot be settled when F 260 is read.
    for (const char* text : {"F 260 2 10 4 4\n", "F 37 1\nF 260 1\n", "F 260 1\nF 37 1\n"}) {
        SCOPED_TRACE(text);
        ResetStore();
        EXPECT_EQ(1, ReadControl(text));
        EXPECT_TRUE(Contains(Log(), "Error in control file. The F 260 data set will only work\n"
                                    "when the F 37 data set is set to 2 or 3\n\n"));
    }
}

TEST_F(DataSetsF200to337, ResidualFileStartsWithItsHeaderLine)
{
    const std::string header = "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n";
    // The old content must be gone afterwards. The comparison below covers the whole file, so a
    // header appended to the earlier text would fail.
    dir.Write("vesmik", "an earlier run\n");
    ASSERT_FALSE(ReadControl("F 293 0\n"));
    EXPECT_EQ(header, dir.Read("vesmik"));

    // A process of rank above 0 leaves the shared file to rank 0.
    ResetStore();
    // The file written by the reading above has to go first, or the check that rank 1 creates none
    // would find the old one.
    std::filesystem::remove(dir.Path() / "vesmik");
    // Rank and count are plain run state here, so the behaviour of a second process can be tried
    // without starting an MPI run.
    ProcessRank = 1;
    ProcessCount = 2;
    ASSERT_FALSE(ReadControl("F 293 1\n"));
    EXPECT_FALSE(dir.Exists("vesmik"));

    ResetStore();
    // A directory under the same name makes the opening fail without any change of file
    // permissions. It can be created because rank 1 has left no file behind.
    std::filesystem::create_directory(dir.Path() / "vesmik");   // cannot be opened for writing
    // A file that cannot be opened gives -4, which tells it apart from the 1 returned for a
    // refused value.
    EXPECT_EQ(-4, ReadControl("F 293 0\n"));
    EXPECT_EQ("Error, cannot open file 'vesmik'\n", AfterHeader(Log()));
}

TEST_F(DataSetsF200to337, BlockNumberIsTheOwnRankPlusOne)
{
    // The 7 is chosen to differ from the expected block number: the test process has rank 0, so
    // its block is 0 + 1 = 1, whatever integer F 308 carries.
    ASSERT_FALSE(ReadControl("F 308 7\n"));
    EXPECT_EQ(1, FileBlockNumber);
}

TEST_F(DataSetsF200to337, OutputSwitchesStopAtTheFirstValueOutsideTheirRange)
{
    // Reading of the switches ends at 150, yet the rest of the line is still searched for data
    // sets, so the F 20 on the same line takes effect.
    ASSERT_FALSE(ReadControl("F 329 3 7 150 9 F 20 4\n"));
    EXPECT_EQ(3, OutputSwitches[0]);
    EXPECT_EQ(7, OutputSwitches[1]);
    EXPECT_EQ(0, OutputSwitches[2]);               // 150 is dropped, 9 is comment text
    EXPECT_EQ(4, RunChoicePasses);
    // The expected line is 45 characters long with its line end. Cutting the log there checks that
    // it comes first after the header and ignores what follows.
    EXPECT_EQ("Have read 2 integers from the F 329 data set\n", AfterHeader(Log()).substr(0, 45));

    // At most 20 entries: the 21st integer is left to the comment text.
    ResetStore();
    std::string text = "F 329";
    // The values 1 to 21 make entry n hold n + 1, so the last entry filled, number 19, must hold
    // 20 and the one behind it must still be 0.
    for (int v = 1; v <= 21; ++v) text.append(" ").append(std::to_string(v));
    ASSERT_FALSE(ReadControl(text + "\n"));
    EXPECT_EQ(20, OutputSwitches[19]);
    EXPECT_EQ(0, OutputSwitches[20]);
    EXPECT_TRUE(Contains(Log(), "Have read 20 integers from the F 329 data set\n"));

    ResetStore();
    ASSERT_FALSE(ReadControl("F 329 x\n"));
    // Without a single integer the reading still succeeds: entry 0 holds 1, although the log
    // counts 0 integers.
    EXPECT_EQ(1, OutputSwitches[0]);
    EXPECT_TRUE(Contains(Log(), "Have read 0 integers from the F 329 data set\n"));
}

TEST_F(DataSetsF200to337, BlockDischargeNeedsABlockRunBeforeIt)
{
    const std::string message = "Error in control file. The F 337 data set can only be used\n"
                                "when preceded by an F 308 (MPI) data set\n\n";
    // F 308 is in the text but stands after F 337, which is not enough. The order of the two is
    // what is refused, with -1 instead of 1.
    EXPECT_EQ(-1, ReadControl("F 337 1 3 2.5\nF 308 1\n"));
    EXPECT_EQ(message, AfterHeader(Log()));

    const FlumoRun run = RunFlumo({{"control", "F 337 1 3 2.5\nF 308 1\n"}});
    // An exit status keeps the low eight bits, so the -1 of the reader arrives as 255 when the
    // whole program is run.
    EXPECT_EQ(255, run.status);
    EXPECT_TRUE(Contains(run.File("boogie.mpi1"), message));
}

TEST_F(DataSetsF200to337, BlockDischargeIsCheckedAndStoredByBlockAndGroup)
{
    // The number of processes is the number of blocks, so blocks 1 and 2 are valid from here on.
    // It has to be set before reading, as F 337 is checked against it.
    ProcessCount = 2;
    ASSERT_FALSE(ReadControl("F 308 1\nF 337 2 3 2.5\nF 337 1 9 0\n"));
    EXPECT_DOUBLE_EQ(2.5, BlockGroupDischarge[2][3]);
    // A discharge of 0 is accepted for a block, unlike in F 237, where 0.0 is refused as too low.
    EXPECT_DOUBLE_EQ(0.0, BlockGroupDischarge[1][9]);

    // Each row breaks one rule: a negative discharge, a missing number, a group outside 1 to 9, or
    // a block outside 1 to 2. Block 3 is one more than the two processes set below.
    const struct { const char* values; const char* message; } cases[] = {
        {"2 3 -1.0", "Error for F 337, group 3, block 2: discharge is too low\n"},
        {"2 3", "Error for F 337 in control: have not read three numbers\n"},
        {"2 10 1", "Error for F 337 in control: 2nd integer not between 1 and 9\n"},
        {"2 0 1", "Error for F 337 in control: 2nd integer not between 1 and 9\n"},
        {"3 1 1", "Error for F 337 in control: First integer larger than number of blocks\n"},
        {"0 1 1", "Error for F 337 in control: first integer below 1\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        ResetStore();
        ProcessCount = 2;
        // F 308 is put in front of each row, since without it the reader would stop at the missing
        // block run and never reach the rule under test.
        EXPECT_EQ(1, ReadControl(std::string("F 308 1\nF 337 ") + k.values + "\n"));
        EXPECT_EQ(k.message, AfterHeader(Log()));
    }

    // Rows 1..99 of the table: a block beyond them is refused however many processes run.
    ResetStore();
    // With 120 processes the process count no longer sets the limit, so the size of the table
    // does.
    ProcessCount = 120;
    ASSERT_FALSE(ReadControl("F 308 1\nF 337 99 1 5\n"));
    EXPECT_DOUBLE_EQ(5.0, BlockGroupDischarge[99][1]);
    ResetStore();
    ProcessCount = 120;
    // Block 100 is below the 120 processes and is refused all the same, with the message used for
    // too many blocks.
    EXPECT_EQ(1, ReadControl("F 308 1\nF 337 100 1 5\n"));
    EXPECT_EQ("Error for F 337 in control: First integer larger than number of blocks\n", AfterHeader(Log()));
}
