// Builds the game's "USA" map from the us-atlas Albers state boundaries and the table of public
// state figures: "Map.xml", one file per state and the map list.
// Run: node convert.mjs [--out DIR] [--check]
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { readTable, stateFacts } from "./lib/facts.mjs";
import { MapOutlines, anchorPoints, area2 } from "./lib/geometry.mjs";
import { mapListXml, mapXml, stateXml } from "./lib/xml.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

// The map's folder name is its ShortName; the view centre is the map's entry in the game's
// table of map views, and the map fills a box around it that stays inside the state map's
// default bounds of -100..100.
const MAP = {
    name: "United States of America",
    shortName: "USA",
    displayName: "United States",
    terrainFile: "USATerrain.png",
    traceMapFile: "USATrace.png",
    issuesFile: "USAIssues.BX2issuesXML",
    traitsFile: "Traits.BX2issuesXML",
    borderColor: [16, 64, 16, 255],
    highlightColor: [204, 204, 0, 255],
    centre: [-4.52, -34.56],
    halfWidth: 90,
    halfHeight: 60,
};
const LIMITS = { maxPieces: 10, maxPoints: 200, minPieceArea: 1.0 /* square source pixels */ };
const ELECTORAL_VOTES_TOTAL = 538;

function parseArgs(argv) {
    const args = { out: join(here, "..", "..", "content", "Data", "English", "Maps"), check: false };
    for (let i = 0; i < argv.length; ++i) {
        if (argv[i] === "--out" && argv[i + 1]) args.out = argv[++i];
        else if (argv[i] === "--check") args.check = true;
        else throw new Error(`unknown argument ${argv[i]} (usage: node convert.mjs [--out DIR] [--check])`);
    }
    return args;
}

const fileNameOf = (name) => name.split(/[^A-Za-z]+/).map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join("") + ".xml";

function main() {
    const args = parseArgs(process.argv.slice(2));
    const table = readTable(join(here, "states.csv"));
    const topology = JSON.parse(readFileSync(require.resolve("us-atlas/states-albers-10m.json"), "utf8"));

    const outlines = new MapOutlines(topology, "states", { ...LIMITS, centre: MAP.centre, halfWidth: MAP.halfWidth, halfHeight: MAP.halfHeight });
    const problems = outlines.solve();
    for (const line of outlines.log) console.log(line);
    if (problems.length) {
        for (const p of problems.slice(0, 20)) console.error(`problem: ${p.what}`);
        throw new Error(`${problems.length} outline problem(s) left; nothing written`);
    }

    // One row per geometry, matched by FIPS code; UIDs are the alphabetical positions, which
    // are also the states' indexes on the map.
    const byFips = new Map(table.map((r) => [r.fips, r]));
    const geoms = outlines.geometries;
    if (geoms.length !== table.length) throw new Error(`${geoms.length} geometries but ${table.length} table rows`);
    const order = geoms.map((g, s) => s).sort((a, b) => geoms[a].properties.name.localeCompare(geoms[b].properties.name));
    const uidOf = new Map(order.map((s, uid) => [s, uid]));
    const neighbours = outlines.adjacency();

    const states = order.map((s) => {
        const g = geoms[s];
        const row = byFips.get(g.id);
        if (!row || row.name !== g.properties.name) throw new Error(`no table row for ${g.id} ${g.properties.name}`);
        const pieces = outlines.pieces(s);
        const points = pieces.reduce((n, r) => n + r.length + 1, 0);
        if (pieces.length > LIMITS.maxPieces || points > LIMITS.maxPoints) throw new Error(`${row.name}: ${pieces.length} pieces, ${points} points`);
        const main = pieces[0];
        const area = Math.abs(area2(main)) / 2;
        const anchors = anchorPoints(main, Math.min(8, 3 + Math.floor(area / 100)));
        return {
            uid: uidOf.get(s),
            file: fileNameOf(row.name),
            name: row.name,
            facts: stateFacts(row),
            adjacent: neighbours[s].map((n) => uidOf.get(n)).sort((a, b) => a - b),
            pieces,
            anchors,
            // What the outline reader sizes the mesh batches with.
            mesh: { unlit: pieces.length + 12 * points - 12, lit: pieces.length + 4 * points - 3 },
            // One terrain texture spans the whole map.
            terrain: { x: MAP.centre[0], y: MAP.centre[1], width: outlines.extent.width, height: outlines.extent.height },
            dropped: outlines.dropped[s],
            points,
        };
    });

    const votes = states.reduce((n, st) => n + st.facts.electoralVotes, 0);
    if (votes !== ELECTORAL_VOTES_TOTAL) throw new Error(`electoral votes add up to ${votes}, not ${ELECTORAL_VOTES_TOTAL}`);
    for (const st of states)
        for (const a of st.adjacent)
            if (!states[a].adjacent.includes(st.uid)) throw new Error(`${st.name} borders ${states[a].name} but not back`);

    const folder = join(args.out, MAP.shortName);
    const files = new Map([
        [join(args.out, "MapList.BX2MapListXML"), mapListXml({ displayName: MAP.displayName, mapName: MAP.shortName, mapFilename: "Map.xml" })],
        [join(folder, "Map.xml"), mapXml(MAP, states)],
        ...states.map((st) => [join(folder, st.file), stateXml(st)]),
    ]);
    if (args.check) {
        // The committed files must be exactly what the tool makes of its inputs.
        const stale = [...files].filter(([path, text]) => !existsSync(path) || readFileSync(path, "utf8") !== text).map(([path]) => path);
        for (const path of stale) console.error(`differs: ${path}`);
        console.log(stale.length ? `${stale.length} file(s) differ from a fresh conversion` : `all ${files.size} files are up to date`);
        process.exitCode = stale.length ? 1 : 0;
        return;
    }
    mkdirSync(folder, { recursive: true });
    for (const [path, text] of files) writeFileSync(path, text);

    for (const st of states)
        console.log(
            `${String(st.uid).padStart(2)} ${st.facts.shortName} ${st.name.padEnd(21)} pieces ${st.pieces.length}` +
                `${st.dropped ? ` (+${st.dropped} dropped)` : ""} points ${st.points} neighbours ${st.adjacent.length} anchors ${st.anchors.length}`
        );
    console.log(`${states.length} states, ${votes} electoral votes, scale ${outlines.scale.toFixed(5)} map units per source pixel; written to ${folder}`);
}

main();
