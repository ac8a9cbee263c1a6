// Turns the hand-compiled table of public state figures into the values a state file carries.
import { readFileSync } from "node:fs";

export const VOTING_POP_MIN = 250;
export const VOTING_POP_MAX = 25000;
export const WEALTH_MIN = 15000;
export const WEALTH_MAX = 2000000;

// Share of each party's 2012 voters that counts as party loyal; the rest of the electorate forms
// the independents the two campaigns fight over.
const PARTY_LOYAL_SHARE = 0.75;
// Spread of household incomes around the median (log-normal); 1.0 reproduces the national
// bracket shares of the 2012 survey within a few points.
const INCOME_LOG_SIGMA = 1.0;
const INCOME_BRACKETS_K = [15, 30, 50, 75, 100];

export function readTable(path) {
    const lines = readFileSync(path, "utf8")
        .split(/\r?\n/)
        .filter((l) => l.trim() !== "" && !l.startsWith("#"));
    const header = lines.shift().split(",");
    return lines.map((line) => {
        const cells = line.split(",");
        if (cells.length !== header.length) throw new Error(`state table: ${cells.length} cells in "${line}"`);
        const row = {};
        header.forEach((h, i) => {
            row[h] = /^(fips|name|abbr)$/.test(h) ? cells[i] : Number(cells[i]);
            if (typeof row[h] === "number" && !Number.isFinite(row[h])) throw new Error(`state table: bad ${h} in "${line}"`);
        });
        return row;
    });
}

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// Whole percentages that add up to exactly 100 (largest remainder).
export function wholePercentages(values) {
    const total = values.reduce((a, b) => a + b, 0);
    const exact = values.map((v) => (total > 0 ? (100 * v) / total : 100 / values.length));
    const floors = exact.map(Math.floor);
    let rest = 100 - floors.reduce((a, b) => a + b, 0);
    const order = exact.map((v, i) => [v - Math.floor(v), i]).sort((a, b) => b[0] - a[0] || a[1] - b[1]);
    for (let k = 0; rest > 0; ++k, --rest) floors[order[k % order.length][1]] += 1;
    return floors;
}

function normalCdf(z) {
    // Abramowitz and Stegun 7.1.26; plenty for whole percentages.
    const t = 1 / (1 + 0.3275911 * Math.abs(z) / Math.SQRT2);
    const poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
    const erf = 1 - poly * Math.exp(-(z * z) / 2);
    return z >= 0 ? (1 + erf) / 2 : (1 - erf) / 2;
}

function incomeShares(medianK) {
    const cdf = INCOME_BRACKETS_K.map((b) => normalCdf(Math.log(b / medianK) / INCOME_LOG_SIGMA));
    const shares = [cdf[0]];
    for (let i = 1; i < cdf.length; ++i) shares.push(cdf[i] - cdf[i - 1]);
    shares.push(1 - cdf[cdf.length - 1]);
    return wholePercentages(shares);
}

// Adults by age band, shifted from the national 2012 pattern by how far the state's median age
// lies from the national one.
function ageShares(medianAge) {
    const d = medianAge - 37.5;
    return wholePercentages([
        Math.max(8, 22 - 0.6 * d),
        Math.max(8, 25 - 0.2 * d),
        Math.max(8, 27 + 0.2 * d),
        Math.max(8, 26 + 0.6 * d),
    ]);
}

function partyShares(dem, rep) {
    const left = Math.round(dem * PARTY_LOYAL_SHARE);
    const right = Math.round(rep * PARTY_LOYAL_SHARE);
    return [left, right, 100 - left - right];
}

// Self-described liberals, moderates and conservatives, following the 2012 margin: about 23/39/38
// in an even state, leaning with the vote.
function viewShares(dem, rep) {
    const lean = rep - dem;
    const con = clamp(Math.round(38 + 0.3 * lean), 5, 80);
    const lib = clamp(Math.round(23 - 0.25 * lean), 5, 80);
    return [lib, 100 - lib - con, con];
}

export function stateFacts(row) {
    const votingPop = clamp(Math.round((row.pop_k * row.adult_pct) / 100), VOTING_POP_MIN, VOTING_POP_MAX);
    // Total personal income in millions of dollars.
    const wealth = clamp(Math.round((row.pop_k * row.pcpi) / 1000), WEALTH_MIN, WEALTH_MAX);
    return {
        name: row.name,
        shortName: row.abbr,
        fips: row.fips,
        electoralVotes: row.ev,
        votingPop,
        wealth,
        // The allegiance flags: the party that carried the state in 2012.
        leansLeft: row.dem > row.rep ? 1 : 0,
        leansRight: row.rep > row.dem ? 1 : 0,
        gender: wholePercentages([row.male_pct, 100 - row.male_pct]),
        race: wholePercentages([row.white, row.black, row.hispanic, row.asian, row.other]),
        age: ageShares(row.median_age),
        income: incomeShares(row.hh_income_k),
        party: partyShares(row.dem, row.rep),
        view: viewShares(row.dem, row.rep),
    };
}
