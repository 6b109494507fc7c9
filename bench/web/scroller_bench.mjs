// The intro's scroller as the page shows it, frame by frame: headless Chromium runs the built
// site with the page's animation frames driven at a fixed rate (timestamps k / rate, as a
// display of that rate gives them), and the scroller band of the canvas is read after every
// frame. The VGA moved it one pixel a retrace (70.0863 Hz).
//
//   60 Hz   frames whose scroller did not move: goal 2% or fewer; largest step: goal 2 px
//   144 Hz  largest step: goal 1 px
//   both    the intro's pace over the run: goal 35.043 passes/s within 0.1%
//
//   node bench/web/scroller_bench.mjs [--seconds N]   (run tools/web-test.sh first; N of the
//                                                     page's time, 60 by default)
// Prints the figures; exits 1 when a goal is missed.
import {
  driveFrames, launchBrowser, missingBrowser, openWithDrivenFrames, scrollerFigures, serveSite,
} from "../../tests/web/page.mjs";

const kPassesPerSecond = 25_175_000 / (800 * 449) / 2;
const kPaceTolerance = 0.001;
const kWarmUpFrames = 10; // the start-up screen and the first passes
const kRates = [
  { hertz: 60, stillGoal: 0.02, stepGoal: 2 },
  { hertz: 144, stillGoal: null, stepGoal: 1 },
];
const secondsArgument = process.argv.indexOf("--seconds");
const seconds = secondsArgument > 0 ? Number(process.argv[secondsArgument + 1]) : 60;

async function measure(browser, url, rate) {
  const page = await openWithDrivenFrames(browser, url, "program=adintro");
  const run = await driveFrames(page, rate.hertz, Math.round(seconds * rate.hertz) + 1);
  await page.close();
  return scrollerFigures(run, kWarmUpFrames);
}

const missing = missingBrowser();
if (missing !== null) {
  console.error(`scroller_bench: ${missing}`);
  process.exit(2);
}
const site = await serveSite();
const browser = await launchBrowser();
let met = true;
try {
  for (const rate of kRates) {
    const figures = await measure(browser, site.url, rate);
    const paceError = Math.abs(figures.passesPerSecond - kPassesPerSecond) / kPassesPerSecond;
    const missed = [];
    if (rate.stillGoal !== null && figures.stillShare > rate.stillGoal) missed.push("still frames");
    if (figures.largestStep > rate.stepGoal || figures.unmatched > 0) missed.push("step");
    if (paceError > kPaceTolerance) missed.push("pace");
    met &&= missed.length === 0;
    const steps = Object.entries(figures.bySize).map(([size, n]) => `${size} px: ${n}`).join(", ");
    console.log(`${rate.hertz} Hz over ${seconds} s: ${figures.frames} frames, still ` +
                `${(figures.stillShare * 100).toFixed(2)}%` +
                (rate.stillGoal === null ? "" : ` (goal ${rate.stillGoal * 100}% or fewer)`) +
                `, largest step ${figures.largestStep} px (goal ${rate.stepGoal}); ${steps}`);
    console.log(`       pace ${figures.passesPerSecond.toFixed(3)} passes/s ` +
                `(goal ${kPassesPerSecond.toFixed(3)} within 0.1%: ${(paceError * 100).toFixed(3)}% off)` +
                (missed.length === 0 ? "" : `  MISSED: ${missed.join(", ")}`));
  }
  process.exitCode = met ? 0 : 1;
} finally {
  await browser.close();
  site.stop();
}
