// Simplifies the states of a TopoJSON topology into map outlines: arcs are simplified once and
// shared by both neighbours, each state keeps its largest pieces within a point budget, and the
// result is checked to be a set of simple, non-touching rings before anything is written.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { presimplify } = require("topojson-simplify");
const { neighbors } = require("topojson-client");

// Coordinates are compared as whole thousandths of a map unit: the state files store three
// decimals, so every check runs on exactly the numbers that will be read back.
export const GRID = 1000;
// Closest two unrelated edges or an edge and a vertex may come, in thousandths. The reader turns
// the text into 32-bit floats (about 1e-5 error at this scale); a margin keeps the checks valid.
const CLEARANCE = 0.5;

const round = (v) => Math.round(v * GRID);

export function polygonsOf(geometry) {
    if (geometry.type === "Polygon") return [geometry.arcs];
    if (geometry.type === "MultiPolygon") return geometry.arcs;
    return [];
}

// Twice the signed area of an open ring of [x, y] points.
export function area2(ring) {
    let s = 0;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) s += ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
    return s;
}

function ringFullPoints(arcs, ringArcs) {
    const out = [];
    for (const a of ringArcs) {
        const pts = a >= 0 ? arcs[a] : arcs[~a].slice().reverse();
        for (let i = out.length ? 1 : 0; i < pts.length; ++i) out.push([pts[i][0], pts[i][1]]);
    }
    out.pop();   // the closing point
    return out;
}

export class MapOutlines {
    // topology: pre-projected TopoJSON; objectName: its states collection.
    constructor(topology, objectName, options) {
        this.opts = options;
        this.pre = presimplify(topology);
        this.arcs = this.pre.arcs;   // [x, y, weight] with Infinity at the arc ends
        this.geometries = topology.objects[objectName].geometries;
        this.selectPieces();
        this.computeTransform();
        this.arcUsers = new Map();
        this.geometries.forEach((g, s) => {
            for (const piece of this.kept[s]) for (const a of piece) this.addUser(a < 0 ? ~a : a, s);
        });
        this.stateT = this.geometries.map(() => 0);
        this.forced = new Map();   // arc -> indexes of points kept whatever the threshold
        this.log = [];
    }

    addUser(arc, s) {
        if (!this.arcUsers.has(arc)) this.arcUsers.set(arc, new Set());
        this.arcUsers.get(arc).add(s);
    }

    // The largest exterior rings of each state, at most maxPieces of them, dropping slivers
    // that would vanish at map scale (a state keeps its largest piece whatever its size).
    selectPieces() {
        const { maxPieces, minPieceArea } = this.opts;
        this.dropped = [];
        this.kept = this.geometries.map((g, s) => {
            const rings = polygonsOf(g).map((poly) => ({ arcs: poly[0], area: Math.abs(area2(ringFullPoints(this.arcs, poly[0]))) / 2 }));
            rings.sort((a, b) => b.area - a.area);
            const keep = rings.filter((r, i) => i === 0 || (i < maxPieces && r.area >= minPieceArea));
            this.dropped[s] = rings.length - keep.length;
            return keep.map((r) => r.arcs);
        });
    }

    // Centre of the kept pieces at the view centre, y up, scaled to fill the allowed box.
    computeTransform() {
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        this.kept.forEach((pieces) =>
            pieces.forEach((ringArcs) =>
                ringFullPoints(this.arcs, ringArcs).forEach(([x, y]) => {
                    minX = Math.min(minX, x), maxX = Math.max(maxX, x);
                    minY = Math.min(minY, y), maxY = Math.max(maxY, y);
                })
            )
        );
        const { centre, halfWidth, halfHeight } = this.opts;
        const scale = Math.min((2 * halfWidth) / (maxX - minX), (2 * halfHeight) / (maxY - minY));
        const cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        this.scale = scale;
        this.project = ([x, y]) => [round((x - cx) * scale + centre[0]), round(-(y - cy) * scale + centre[1])];
        this.extent = { width: (maxX - minX) * scale, height: (maxY - minY) * scale };
    }

    arcThreshold(arc) {
        let t = 0;
        for (const s of this.arcUsers.get(arc) || []) t = Math.max(t, this.stateT[s]);
        return t;
    }

    // Keeps the most significant dropped point between two kept points of an arc, which splits
    // the edge there; false when the edge has no point left to add.
    refineEdge(arc, i0, i1) {
        const pts = this.arcs[arc];
        const forced = this.forced.get(arc) || new Set();
        let best = -1;
        for (let i = Math.min(i0, i1) + 1; i < Math.max(i0, i1); ++i)
            if (!forced.has(i) && (best < 0 || pts[i][2] > pts[best][2])) best = i;
        if (best < 0) return false;
        forced.add(best);
        this.forced.set(arc, forced);
        return true;
    }

    // An arc's kept points in map thousandths, consecutive repeats merged, each with its index
    // in the arc; a closed arc (an island drawn by one arc) keeps at least a triangle.
    simplifiedArc(arc, cache) {
        if (cache && cache.has(arc)) return cache.get(arc);
        const pts = this.arcs[arc];
        let t = this.arcThreshold(arc);
        const closed = pts.length > 1 && pts[0][0] === pts[pts.length - 1][0] && pts[0][1] === pts[pts.length - 1][1];
        if (closed) {
            const inner = pts.slice(1, -1).map((p) => p[2]).sort((a, b) => b - a);
            if (inner.length >= 2) t = Math.min(t, inner[1]);
        }
        const forced = this.forced.get(arc);
        const out = [];
        pts.forEach((p, i) => {
            if (!(p[2] >= t) && !(forced && forced.has(i))) return;
            const q = this.project(p);
            q.index = i;
            const last = out[out.length - 1];
            if (!last || last[0] !== q[0] || last[1] !== q[1]) out.push(q);
            else if (i === pts.length - 1) last.index = i;   // the far end stands for both
        });
        if (cache) cache.set(arc, out);
        return out;
    }

    // A piece as an open ring of integer points; edges[i] names the arc and the arc's point
    // indexes of the edge that leaves point i.
    ring(ringArcs, cache) {
        const pts = [], edges = [];
        for (const a of ringArcs) {
            const arc = a < 0 ? ~a : a;
            let seq = this.simplifiedArc(arc, cache);
            if (a < 0) seq = seq.slice().reverse();
            for (let i = 0; i < seq.length; ++i) {
                const last = pts[pts.length - 1];
                if (last && last[0] === seq[i][0] && last[1] === seq[i][1]) continue;
                if (pts.length) edges[pts.length - 1] = { arc, i0: i ? seq[i - 1].index : seq[0].index, i1: seq[i].index };
                pts.push(seq[i]);
            }
        }
        // The ring ends where it began: the edge into that repeated point becomes the closing edge.
        while (pts.length > 1 && pts[0][0] === pts[pts.length - 1][0] && pts[0][1] === pts[pts.length - 1][1]) pts.pop();
        edges.length = pts.length;
        return { pts, edges };
    }

    // Points a state uses, each piece counted with its closing point.
    stateCount(s, cache) {
        let n = 0;
        for (const piece of this.kept[s]) n += this.ring(piece, cache).pts.length + 1;
        return n;
    }

    statesSharingWith(s) {
        const out = new Set();
        for (const piece of this.kept[s])
            for (const a of piece) for (const u of this.arcUsers.get(a < 0 ? ~a : a)) if (u !== s) out.add(u);
        return out;
    }

    candidateThresholds(s) {
        const ws = new Set([0]);
        for (const piece of this.kept[s])
            for (const a of piece) for (const p of this.arcs[a < 0 ? ~a : a]) if (Number.isFinite(p[2])) ws.add(p[2]);
        return [...ws].sort((a, b) => a - b);
    }

    // Smallest threshold of state s, among its arcs' weights, for which fits(s) holds.
    lowestFitting(s, fits, upTo = Infinity) {
        const cand = this.candidateThresholds(s).filter((w) => w <= upTo);
        const saved = this.stateT[s];
        let lo = 0, hi = cand.length - 1;
        this.stateT[s] = cand[hi];
        if (!fits()) {
            this.stateT[s] = saved;
            return saved;   // nothing within reach fits; the check reports it
        }
        let best = cand[hi];
        while (lo <= hi) {
            const mid = (lo + hi) >> 1;
            this.stateT[s] = cand[mid];
            if (fits()) best = cand[mid], hi = mid - 1;
            else lo = mid + 1;
        }
        this.stateT[s] = saved;
        return best;
    }

    // Raises thresholds until every state fits the budget, then gives back detail wherever the
    // state and all its neighbours still fit.
    fitBudget() {
        const { maxPoints } = this.opts;
        for (let changed = true, rounds = 0; changed && rounds < 1000; ++rounds) {
            changed = false;
            for (let s = 0; s < this.geometries.length; ++s) {
                if (this.stateCount(s) <= maxPoints) continue;
                const t = this.lowestFitting(s, () => this.stateCount(s) <= maxPoints);
                if (t > this.stateT[s]) this.stateT[s] = t, (changed = true);
            }
        }
        for (let pass = 0; pass < 2; ++pass)
            for (let s = 0; s < this.geometries.length; ++s) {
                const group = [s, ...this.statesSharingWith(s)];
                const fits = () => group.every((u) => this.stateCount(u) <= maxPoints);
                this.stateT[s] = this.lowestFitting(s, fits, this.stateT[s]);
            }
    }

    // Every problem found, each naming the arcs that need more detail to mend it.
    validate() {
        const problems = [];
        const cache = new Map();
        const segs = [];
        this.kept.forEach((pieces, s) =>
            pieces.forEach((ringArcs, p) => {
                const { pts, edges } = this.ring(ringArcs, cache);
                const where = `${this.geometries[s].properties.name} piece ${p}`;
                if (pts.length < 3 || area2(pts) === 0) {
                    const whole = [...new Set(ringArcs.map((a) => (a < 0 ? ~a : a)))].map((arc) => ({ arc, i0: 0, i1: this.arcs[arc].length - 1 }));
                    problems.push({ what: `${where} collapsed to ${pts.length} points`, edges: whole });
                    return;
                }
                const n = pts.length;
                const seen = new Map();
                pts.forEach((q, i) => {
                    const key = `${q[0]},${q[1]}`;
                    if (seen.has(key)) problems.push({ what: `${where} repeats a vertex`, edges: [edges[i], edges[(i + n - 1) % n], edges[seen.get(key)]] });
                    seen.set(key, i);
                });
                for (let i = 0; i < n; ++i) {
                    const a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
                    const cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
                    const dot = (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]);
                    if (cross === 0 && dot < 0) problems.push({ what: `${where} folds back on itself`, edges: [edges[(i + n - 1) % n], edges[i]] });
                }
                for (let i = 0; i < n; ++i) segs.push({ a: pts[i], b: pts[(i + 1) % n], ring: `${s}/${p}`, i, n, edge: edges[i], where });
            })
        );
        this.geometries.forEach((g, s) => {
            const count = this.stateCount(s, cache);
            if (count > this.opts.maxPoints) problems.push({ what: `${g.properties.name} needs ${count} points`, edges: [] });
        });
        for (const [i, j] of candidatePairs(segs)) {
            const A = segs[i], B = segs[j];
            if (A.ring === B.ring && (Math.abs(A.i - B.i) === 1 || Math.abs(A.i - B.i) === A.n - 1)) continue;
            const why = segmentConflict(A, B);
            if (why) problems.push({ what: `${A.where} and ${B.where}: ${why}`, edges: [A.edge, B.edge] });
        }
        return problems;
    }

    // Fits the budget, checks, and refines the arcs behind each problem until none is left.
    solve(maxRounds = 80) {
        for (let round = 0; round < maxRounds; ++round) {
            this.fitBudget();
            const problems = this.validate();
            if (!problems.length) return [];
            this.log.push(`round ${round}: ${problems.length} problem(s), e.g. ${problems[0].what}`);
            let refined = 0;
            for (const pr of problems) for (const e of pr.edges) if (e && this.refineEdge(e.arc, e.i0, e.i1)) ++refined;
            if (!refined) break;   // the source itself has the problem: nothing to add
        }
        this.fitBudget();
        return this.validate();
    }

    // Whole thousandths that put the centre of the simplified map, rather than of the source,
    // on the view centre; a shift on the grid keeps every check valid.
    finalShift() {
        if (this.shift) return this.shift;
        let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
        const cache = new Map();
        this.kept.forEach((pieces) =>
            pieces.forEach((ringArcs) =>
                this.ring(ringArcs, cache).pts.forEach(([x, y]) => {
                    minX = Math.min(minX, x), maxX = Math.max(maxX, x);
                    minY = Math.min(minY, y), maxY = Math.max(maxY, y);
                })
            )
        );
        const [cx, cy] = this.opts.centre;
        this.shift = [Math.round(cx * GRID - (minX + maxX) / 2), Math.round(cy * GRID - (minY + maxY) / 2)];
        return this.shift;
    }

    // The final pieces in map units, outer rings as open point lists.
    pieces(s) {
        const cache = new Map();
        const [dx, dy] = this.finalShift();
        return this.kept[s].map((ringArcs) => this.ring(ringArcs, cache).pts.map(([x, y]) => [(x + dx) / GRID, (y + dy) / GRID]));
    }

    // States that share an arc of their kept pieces.
    adjacency() {
        const geoms = this.kept.map((pieces) => ({ type: "MultiPolygon", arcs: pieces.map((r) => [r]) }));
        return neighbors(geoms);
    }
}

function candidatePairs(segs) {
    const cell = 1000;   // one map unit
    const grid = new Map();
    segs.forEach((s, idx) => {
        const x0 = Math.floor((Math.min(s.a[0], s.b[0]) - 1) / cell), x1 = Math.floor((Math.max(s.a[0], s.b[0]) + 1) / cell);
        const y0 = Math.floor((Math.min(s.a[1], s.b[1]) - 1) / cell), y1 = Math.floor((Math.max(s.a[1], s.b[1]) + 1) / cell);
        for (let x = x0; x <= x1; ++x)
            for (let y = y0; y <= y1; ++y) {
                const key = x * 100003 + y;
                if (!grid.has(key)) grid.set(key, []);
                grid.get(key).push(idx);
            }
    });
    const pairs = new Set();
    const out = [];
    for (const list of grid.values())
        for (let i = 0; i < list.length; ++i)
            for (let j = i + 1; j < list.length; ++j) {
                const key = list[i] * segs.length + list[j];
                if (pairs.has(key)) continue;
                pairs.add(key);
                out.push([list[i], list[j]]);
            }
    return out;
}

const same = (p, q) => p[0] === q[0] && p[1] === q[1];
const orient = (a, b, c) => (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);

function pointSegmentDistance(p, a, b) {
    const dx = b[0] - a[0], dy = b[1] - a[1];
    const len2 = dx * dx + dy * dy;
    let t = len2 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0;
    t = Math.max(0, Math.min(1, t));
    return Math.hypot(p[0] - (a[0] + t * dx), p[1] - (a[1] + t * dy));
}

function properCross(a, b, c, d) {
    const o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Why two edges may not stand as they are, or null. Shared borders (the same edge in two
// states) and edges meeting at a common vertex are fine; anything else must keep its distance.
function segmentConflict(A, B) {
    const sharedA = same(A.a, B.a) || same(A.a, B.b);
    const sharedB = same(A.b, B.a) || same(A.b, B.b);
    if (sharedA && sharedB) return A.ring === B.ring ? "an edge is repeated" : null;
    if (sharedA || sharedB) {
        if (A.ring === B.ring) return "the ring touches itself";
        const common = sharedA ? A.a : A.b;
        const otherA = sharedA ? A.b : A.a;
        const otherB = same(B.a, common) ? B.b : B.a;
        const lenA = Math.hypot(otherA[0] - common[0], otherA[1] - common[1]);
        const lenB = Math.hypot(otherB[0] - common[0], otherB[1] - common[1]);
        const dot = (otherA[0] - common[0]) * (otherB[0] - common[0]) + (otherA[1] - common[1]) * (otherB[1] - common[1]);
        if (dot > 0 && (Math.abs(orient(common, otherA, otherB)) / lenA < CLEARANCE || Math.abs(orient(common, otherB, otherA)) / lenB < CLEARANCE))
            return "edges from one vertex overlap";
        return null;
    }
    if (properCross(A.a, A.b, B.a, B.b)) return "edges cross";
    const d = Math.min(
        pointSegmentDistance(A.a, B.a, B.b), pointSegmentDistance(A.b, B.a, B.b),
        pointSegmentDistance(B.a, A.a, A.b), pointSegmentDistance(B.b, A.a, A.b));
    if (d < CLEARANCE) return "edges touch";
    return null;
}

// Points well inside a ring, spread over it, for the state's map icons: the most interior
// point first, then points far from both the border and the points already chosen.
export function anchorPoints(ring, count) {
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
    for (const [x, y] of ring) minX = Math.min(minX, x), maxX = Math.max(maxX, x), minY = Math.min(minY, y), maxY = Math.max(maxY, y);
    const step = Math.sqrt(((maxX - minX) * (maxY - minY)) / 2500) || 0.001;
    const cands = [];
    for (let x = minX + step / 2; x < maxX; x += step)
        for (let y = minY + step / 2; y < maxY; y += step) {
            const p = [Math.round(x * GRID) / GRID, Math.round(y * GRID) / GRID];
            if (!insideRing(p, ring)) continue;
            cands.push({ p, border: borderDistance(p, ring) });
        }
    if (!cands.length) return [centroidOf(ring)];
    cands.sort((a, b) => b.border - a.border);
    const deepest = cands[0].border;
    const chosen = [cands[0].p];
    const pool = cands.filter((c) => c.border >= 0.35 * deepest);
    while (chosen.length < count && pool.length) {
        let best = null, bestScore = -1;
        for (const c of pool) {
            const near = Math.min(...chosen.map((q) => Math.hypot(q[0] - c.p[0], q[1] - c.p[1])));
            const score = Math.min(c.border * 2, near);
            if (score > bestScore) best = c, (bestScore = score);
        }
        if (!best || bestScore <= 0) break;
        chosen.push(best.p);
    }
    return chosen;
}

function insideRing(p, ring) {
    let inside = false;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        const [xi, yi] = ring[i], [xj, yj] = ring[j];
        if (yi > p[1] !== yj > p[1] && p[0] < ((xj - xi) * (p[1] - yi)) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

function borderDistance(p, ring) {
    let d = Infinity;
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) d = Math.min(d, pointSegmentDistance(p, ring[j], ring[i]));
    return d;
}

function centroidOf(ring) {
    const n = ring.length;
    return [ring.reduce((s, p) => s + p[0], 0) / n, ring.reduce((s, p) => s + p[1], 0) / n];
}
