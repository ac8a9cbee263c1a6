#!/usr/bin/env python3
# Writes the default content set's data files (issues, traits, scenario, forums' questions,
# endorsements, stock candidates, default settings and the campaign ladder) into content/.
# Re-runnable: the output is committed, so neither the build nor the game needs this script.
# The USA map's state order and ids are read from the map's own files when they exist.
import hashlib
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True   # nothing but content/ is written
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from issue_text import ISSUES, TRAITS, SCALE_MODIFIERS  # noqa: E402
from campaign_text import (FORUMS, FORUM_QUESTION_LEADS, FOLLOW_UP_QUESTION, FOLLOW_UP_PRO,  # noqa: E402
                           FOLLOW_UP_CON, DEFLECT_LINES, SHARP_PRO, SHARP_CON, ENDORSEMENTS, TRAIT_QUESTIONS,
                           CANDIDATES, LADDER)
from datahash import document_hash  # noqa: E402

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
CONTENT = os.path.join(TOP, "content")
ENGLISH = os.path.join(CONTENT, "Data", "English")
DECL = '<?xml version="1.0" encoding="ISO-8859-1"?>\n'
PARTY_IDS = ("LEFT", "RIGHT", "INDY")
SCENARIO_FILE = "USAModern.BX2ScenarioXML"
ENDORSEMENTS_FILE = "USAModern.BX2EndorsementsXML"
USA_ISSUES_FILE = "USAIssues.BX2issuesXML"


def esc(text):
    text = str(text)
    if any(ch in text for ch in "&<>\""):
        raise ValueError(f"text needs escaping, keep content plain: {text!r}")
    if any(ord(ch) > 126 for ch in text):
        raise ValueError(f"text must be plain ASCII: {text!r}")
    return text


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        f.write(text)


# ---- the USA map's states ---------------------------------------------------------------

def load_states():
    """[(name, uid)] in the map's state order: from Map.xml and the state files when the map is
    there, else the map tool's table (same order, FIPS ids)."""
    map_dir = os.path.join(ENGLISH, "Maps", "USA")
    map_xml = os.path.join(map_dir, "Map.xml")
    if os.path.exists(map_xml):
        root = ET.parse(map_xml).getroot()
        states = []
        for sf in root.iter("StateFile"):
            if sf.get("UID") is None:
                continue
            name = sf.get("Name")
            path = os.path.join(map_dir, sf.text.strip())
            if os.path.exists(path):
                info = ET.parse(path).getroot().find(".//StateInfo")
                if info is not None and info.findtext("Name"):
                    name = info.findtext("Name").strip()
            states.append((name, int(sf.get("UID"))))
        if states:
            return states, True
    table = os.path.join(TOP, "tools", "usmap", "states.csv")
    states = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("fips"):
                continue
            cols = line.strip().split(",")
            if len(cols) > 2:
                states.append((cols[1], int(cols[0])))
    return states, False


# ---- issues and traits ------------------------------------------------------------------

def issue_element(tag, display, stem, desc, imp, pos, per_state=(), icon=True):
    lines = ["\t<Issue>", f"\t\t<Tag>{esc(tag)}</Tag>", f"\t\t<Display>{esc(display)}</Display>",
             f"\t\t<Image>{esc(stem)}</Image>"]
    if icon:
        lines.append(f"\t\t<Icon>gfx/Issue_Images/Issue_{esc(stem)}_Pos.png</Icon>")
    lines.append(f"\t\t<Description>{esc(desc)}</Description>")
    if imp is not None:
        for pid, v in zip(PARTY_IDS, imp):
            lines.append(f'\t\t<Default_Party_Importance PartyID="{pid}">{v}</Default_Party_Importance>')
    for pid, v in zip(PARTY_IDS, pos):
        lines.append(f'\t\t<Default_Party_Position PartyID="{pid}">{v}</Default_Party_Position>')
    for uid, values in per_state:
        for pid, v in zip(PARTY_IDS, values):
            lines.append(f'\t\t<Party_Importance PartyID="{pid}" StateID="{uid}">{v}</Party_Importance>')
    lines.append("\t</Issue>")
    return "\n".join(lines)


# Where an issue weighs more than the country's default: the issue, the states and the amount
# added to every party's importance there.
REGIONAL = [
    ("FARMSUPPORT", ["Iowa", "Nebraska", "Kansas", "North Dakota", "South Dakota", "Minnesota", "Idaho",
                     "Montana", "Wisconsin", "Arkansas"], 4),
    ("DRILLING", ["Texas", "Oklahoma", "Alaska", "North Dakota", "Wyoming", "Louisiana", "West Virginia",
                  "New Mexico"], 3),
    ("BORDER", ["Texas", "Arizona", "New Mexico", "California"], 3),
    ("IMMIGRATION", ["California", "Texas", "Florida", "Nevada", "Arizona", "New Mexico", "New York",
                     "Illinois", "New Jersey"], 2),
    ("RETIREMENT", ["Florida", "Arizona", "Maine", "West Virginia", "Pennsylvania", "Delaware"], 2),
    ("UNIONS", ["Michigan", "Ohio", "Wisconsin", "Pennsylvania", "Illinois", "New York"], 2),
    ("ENVIRONMENT", ["California", "Oregon", "Washington", "Vermont", "Colorado", "Hawaii"], 2),
    ("DEFENSE", ["Virginia", "Hawaii", "Alaska", "North Carolina", "Georgia"], 2),
    ("FINANCIALREGULATION", ["New York", "Connecticut", "New Jersey", "District of Columbia"], 2),
    ("FREETRADE", ["Michigan", "Ohio", "Indiana", "South Carolina", "Washington"], 2),
]


def write_issue_files(states):
    main = [issue_element(i["tag"], i["display"], i["stem"], i["desc"], i["imp"], i["pos"]) for i in ISSUES]
    write(os.path.join(ENGLISH, "Issues", "MainIssues.BX2issuesXML"),
          DECL + "<XMLBody>\n" + "\n".join(main) + "\n</XMLBody>\n")

    uid_of = {name: uid for name, uid in states}
    usa = []
    for i in ISSUES:
        per_state = []
        for tag, names, extra in REGIONAL:
            if tag != i["tag"]:
                continue
            for name in names:
                if name not in uid_of:
                    raise SystemExit(f"regional issue names unknown state {name}")
                per_state.append((uid_of[name], tuple(min(v + extra, 10) for v in i["imp"])))
        usa.append(issue_element(i["tag"], i["display"], i["stem"], i["desc"], i["imp"], i["pos"], per_state))
    write(os.path.join(ENGLISH, "Maps", "USA", USA_ISSUES_FILE),
          DECL + "<XMLBody>\n" + "\n".join(usa) + "\n</XMLBody>\n")

    traits = [issue_element(tag, display, stem, desc, (1, 1, 1), (0, 0, 0)) for tag, display, stem, desc in TRAITS]
    traits += [issue_element(tag, display, "Generic", desc, None, (0, 0, 0), icon=False)
               for tag, display, desc in SCALE_MODIFIERS]
    write(os.path.join(ENGLISH, "Issues", "Traits.BX2issuesXML"),
          DECL + "<XMLBody>\n" + "\n".join(traits) + "\n</XMLBody>\n")


# ---- forums' questions ------------------------------------------------------------------

ISSUE_BY_TAG = {i["tag"]: i for i in ISSUES}


def first_sentence(text):
    m = re.match(r"(.+?[.!?])(\s|$)", text)
    return m.group(1) if m else text


def response(forum, tag, display, summary, counter=None, mods=(), attrib_min=None, attrib_max=None):
    lines = ["\t<Response>", f"\t\t<R_Tag>{esc(tag)}</R_Tag>", f"\t\t<R_Display>{esc(display)}</R_Display>",
             f"\t\t<R_Summary>{esc(summary)}</R_Summary>", f"\t\t<R_Forum>{esc(forum)}</R_Forum>"]
    if counter:
        lines.append(f"\t\t<R_Counter>{esc(counter)}</R_Counter>")
    for attrib, value in (attrib_min or {}).items():
        lines.append(f'\t\t<R_ResponseAttribMin Attrib="{attrib}">{value}</R_ResponseAttribMin>')
    for attrib, value in (attrib_max or {}).items():
        lines.append(f'\t\t<R_ResponseAttribMax Attrib="{attrib}">{value}</R_ResponseAttribMax>')
    for issue, cand, imp, pos in mods:
        lines.append(f'\t\t<R_IssueMod Issue="{esc(issue)}">')
        for kind, values in (("R_CandidateMod", cand), ("R_StateMod_Imp", imp), ("R_StateMod_Pos", pos)):
            if values is None:
                continue
            for pid, v in zip(PARTY_IDS, values):
                lines.append(f'\t\t\t<{kind} PartyID="{pid}">{v}</{kind}>')
        lines.append("\t\t</R_IssueMod>")
    lines.append("\t</Response>")
    return "\n".join(lines)


def question(forum, tag, display, summary, issue, main, responses):
    lines = ["\t<Question>", f"\t\t<Q_Tag>{esc(tag)}</Q_Tag>", f"\t\t<Q_Display>{esc(display)}</Q_Display>",
             f"\t\t<Q_Summary>{esc(summary)}</Q_Summary>", f"\t\t<Q_MainQuestion>{1 if main else 0}</Q_MainQuestion>",
             f"\t\t<Q_Issue>{esc(issue)}</Q_Issue>", f"\t\t<Q_Forum>{esc(forum)}</Q_Forum>"]
    lines += [f"\t\t<Q_Response>{esc(r)}</Q_Response>" for r in responses]
    lines.append("\t</Question>")
    return "\n".join(lines)


def t3(v):
    return (v, v, v)


def write_question_files():
    for fi, forum in enumerate(FORUMS):
        ftag = forum["tag"]
        parts = ["\t<Interview>"]
        parts += [f"\t\t<Intro>{esc(line)}</Intro>" for line in forum["intro"]]
        parts += [f"\t\t<Outro>{esc(line)}</Outro>" for line in forum["outro"]]
        parts.append("\t</Interview>")
        leads = FORUM_QUESTION_LEADS[ftag]
        for qi, itag in enumerate(forum["issues"]):
            issue = ISSUE_BY_TAG[itag]
            wording = issue["q"][(qi + fi) % 2]
            lead = leads[qi % len(leads)]
            if lead and not lead.endswith(": "):
                text = lead + wording
            elif lead:
                text = lead + wording[0].upper() + wording[1:]
            else:
                text = wording
            q = f"Q{qi + 1:02d}"
            r_pro, r_con, r_mid, r_dodge = q + "_PRO", q + "_CON", q + "_MID", q + "_DODGE"
            r_sharp = q + "_SHARP_PRO" if (qi + fi) % 2 == 0 else q + "_SHARP_CON"
            follow = q + "_FOLLOWUP"
            f_pro, f_con = follow + "_PRO", follow + "_CON"
            display = issue["display"]
            parts.append(question(ftag, q, text, display, itag, True, [r_pro, r_con, r_mid, r_dodge, r_sharp]))
            parts.append(response(ftag, r_pro, issue["pro"], f"Support {display.lower()}",
                                  mods=[(itag, t3(4), t3(1), t3(1))]))
            parts.append(response(ftag, r_con, issue["con"], f"Oppose {display.lower()}",
                                  mods=[(itag, t3(-4), t3(1), t3(-1))]))
            parts.append(response(ftag, r_mid, issue["mid"], "Take the middle road", counter=follow,
                                  mods=[(itag, None, t3(-1), None), ("_CREDIBILITY", t3(-1), None, None)]))
            parts.append(response(ftag, r_dodge, DEFLECT_LINES[(qi + fi) % len(DEFLECT_LINES)], "Change the subject",
                                  attrib_min={"Charisma": 6},
                                  mods=[("_CHARISMA", t3(1), None, None), ("_CREDIBILITY", t3(-2), None, None)]))
            if r_sharp.endswith("PRO"):
                parts.append(response(ftag, r_sharp, SHARP_PRO.format(pro_short=first_sentence(issue["pro"])),
                                      f"Make the detailed case for {display.lower()}", attrib_min={"Intelligence": 7},
                                      mods=[(itag, t3(5), t3(2), t3(2)), ("_CREDIBILITY", t3(1), None, None)]))
            else:
                parts.append(response(ftag, r_sharp, SHARP_CON.format(con_short=first_sentence(issue["con"])),
                                      f"Take apart the case for {display.lower()}", attrib_min={"Intelligence": 7},
                                      mods=[(itag, t3(-5), t3(2), t3(-2)), ("_CREDIBILITY", t3(1), None, None)]))
            parts.append(question(ftag, follow, FOLLOW_UP_QUESTION, f"Pressed on {display.lower()}", itag, False,
                                  [f_pro, f_con]))
            parts.append(response(ftag, f_pro, FOLLOW_UP_PRO.format(display=display.lower()), f"Commit to {display.lower()}",
                                  mods=[(itag, t3(3), None, t3(1)), ("_CREDIBILITY", t3(1), None, None)]))
            parts.append(response(ftag, f_con, FOLLOW_UP_CON.format(display=display.lower()), f"Come out against {display.lower()}",
                                  mods=[(itag, t3(-3), None, t3(-1)), ("_CREDIBILITY", t3(1), None, None)]))
        # Two questions about the candidate, a different pair in each forum.
        for ti, trait_question in enumerate((TRAIT_QUESTIONS[fi % 6], TRAIT_QUESTIONS[(fi + 3) % 6])):
            q = f"T{ti + 1:02d}"
            trait = trait_question["trait"]
            tags = [f"{q}_{suffix}" for suffix, *_ in trait_question["answers"]]
            parts.append(question(ftag, q, trait_question["q"], "About the candidate", trait, True, tags))
            for tag, (_, text, summary, changes, charisma) in zip(tags, trait_question["answers"]):
                parts.append(response(ftag, tag, text, summary,
                                      attrib_min={"Charisma": charisma} if charisma else None,
                                      mods=[(name, t3(v), None, None) for name, v in changes.items()]))
        write(os.path.join(ENGLISH, "Questions", f"{ftag}.BX2questionsXML"),
              DECL + "<XMLBody>\n" + "\n".join(parts) + "\n</XMLBody>\n")


# ---- scenario and endorsements ----------------------------------------------------------

def write_scenario(file_name, name, image, description, movement, sounds, forum_tags):
    forums = []
    for f in (f for f in FORUMS if f["tag"] in forum_tags):
        forums.append("\n".join([
            "\t\t<Forum>", f"\t\t\t<ForumTag>{f['tag']}</ForumTag>", f"\t\t\t<ForumTitle>{esc(f['title'])}</ForumTitle>",
            f"\t\t\t<ForumLogo>{f['logo']}</ForumLogo>", f"\t\t\t<ForumStage>{f['stage']}</ForumStage>",
            f"\t\t\t<ForumHost>{f['host']}</ForumHost>",
            f"\t\t\t<ForumQuestions>{f['tag']}.BX2questionsXML</ForumQuestions>",
            "\t\t\t<ForumUISide>Left</ForumUISide>", "\t\t</Forum>"]))

    def party(pid, name, plural, image, rgb):
        return "\n".join([
            f'\t\t\t<Party ID="{pid}">', f"\t\t\t\t<PartyName>{name}</PartyName>",
            f"\t\t\t\t<PartyNamePlural>{plural}</PartyNamePlural>", f"\t\t\t\t<PartyImage>{image}</PartyImage>",
            f'\t\t\t\t<PartyColor COLOR="Red">{rgb[0]}</PartyColor>',
            f'\t\t\t\t<PartyColor COLOR="Green">{rgb[1]}</PartyColor>',
            f'\t\t\t\t<PartyColor COLOR="Blue">{rgb[2]}</PartyColor>', "\t\t\t</Party>"])

    def hq(hid, name, stem):
        return "\n".join([
            f'\t\t\t<HQ ID="{hid}">', f"\t\t\t\t<HQName>{name}</HQName>",
            f"\t\t\t\t<HQSmallModel>{stem}_Default_Small.x</HQSmallModel>",
            f"\t\t\t\t<HQMidModel>{stem}_Default_Mid.x</HQMidModel>",
            f"\t\t\t\t<HQLargeModel>{stem}_Default_Large.x</HQLargeModel>", "\t\t\t</HQ>"])

    body = "\n".join([
        "\t<Scenario>",
        f"\t\t<ScenarioName>{esc(name)}</ScenarioName>",
        f"\t\t<ScenarioImage>{image}</ScenarioImage>",
        f"\t\t<Description>{esc(description)}</Description>",
        "\t\t<Map>USA</Map>",
        "\t\t<PolParties>",
        party("Left", "Progressive", "Progressives", "Progressive.png", (38, 84, 196)),
        party("Right", "Conservative", "Conservatives", "Conservative.png", (200, 40, 44)),
        party("Indy", "Independent", "Independents", "Independent.png", (136, 92, 168)),
        "\t\t</PolParties>",
        "\t\t<Ads>",
        '\t\t\t<Ad ID="Weak">', "\t\t\t\t<AdName>Newspaper</AdName>", "\t\t\t\t<AdModel>AdPiece_Newspaper.x</AdModel>", "\t\t\t</Ad>",
        '\t\t\t<Ad ID="Mid">', "\t\t\t\t<AdName>Radio</AdName>", "\t\t\t\t<AdModel>AdPiece_Radio.x</AdModel>", "\t\t\t</Ad>",
        '\t\t\t<Ad ID="Strong">', "\t\t\t\t<AdName>TV</AdName>", "\t\t\t\t<AdModel>AdPiece_TV.x</AdModel>", "\t\t\t</Ad>",
        "\t\t</Ads>",
        "\t\t<Headquarters>",
        hq("Election", "Election Headquarters", "HQ1"),
        hq("Consulting", "Consulting Office", "HQ3"),
        hq("Outreach", "Outreach Center", "HQ2"),
        "\t\t</Headquarters>",
        f"\t\t<MovementType>{movement[0]}</MovementType>",
        f"\t\t<MovementModel>{movement[1]}</MovementModel>",
        *[f"\t\t<MovementSound>{sound}</MovementSound>" for sound in sounds],
        "\t\t<FundModel>FundRaiser.x</FundModel>",
        "\t\t<SpeechModel>Podium.x</SpeechModel>",
        "\t\t<BGImage>Scenario_USAModern_BG.png</BGImage>",
        "\t\t<AltCountryName>nation</AltCountryName>",
        "\t\t<AltStateName>State</AltStateName>",
        "\t\t<AltStateNamePlural>States</AltStateNamePlural>",
        "\t\t<HeadOfState>President</HeadOfState>",
        "\t\t<HeadOfStateAlt>Commander in Chief</HeadOfStateAlt>",
        "\t\t<SeatOfGov>Washington, D.C.</SeatOfGov>",
        "\t\t<CountryNameLong>the United States of America</CountryNameLong>",
        "\t\t<CitizenName>Americans</CitizenName>",
        "\t\t<Flag>US_Flag_50.png</Flag>",
        f"\t\t<Endorsements>{ENDORSEMENTS_FILE}</Endorsements>",
        *forums,
        "\t</Scenario>"])
    write(os.path.join(ENGLISH, "Scenarios", file_name), DECL + "<XMLBody>\n" + body + "\n</XMLBody>\n")


def write_endorsements():
    parts = []
    for e in ENDORSEMENTS:
        lines = ["\t<Endorsement>", f"\t\t<Tag>{e['tag']}</Tag>", f"\t\t<Title>{esc(e['title'])}</Title>",
                 f"\t\t<Description>{esc(e['desc'])}</Description>",
                 f"\t\t<Image>gfx/Endorsements/{e['tag']}.png</Image>",
                 f"\t\t<Icon>gfx/Endorsements/{e['tag']}_Icon.png</Icon>",
                 f"\t\t<Cost>{e['cost']}</Cost>", f"\t\t<PolParty>{e['party']}</PolParty>"]
        for tag, value in e["issues"].items():
            assert tag in ISSUE_BY_TAG, tag
            lines += ["\t\t<Issue>", f"\t\t\t<Tag>{tag}</Tag>", f"\t\t\t<Value>{value}</Value>", "\t\t</Issue>"]
        lines.append("\t</Endorsement>")
        parts.append("\n".join(lines))
    write(os.path.join(ENGLISH, "Endorsements", ENDORSEMENTS_FILE),
          DECL + "<XMLBody>\n" + "\n".join(parts) + "\n</XMLBody>\n")


# ---- stock candidates -------------------------------------------------------------------

def wobble(key, tag):
    """-1, 0 or 1, fixed per candidate and issue."""
    return hashlib.sha1(f"{key}/{tag}".encode()).digest()[0] % 3 - 1


def stances(key, party, leaning):
    scale = 0.65 + 0.12 * leaning
    values = {}
    for i in ISSUES:
        base = i["pos"][party]
        v = round(base * scale) + wobble(key, i["tag"])
        values[i["tag"]] = max(-10, min(10, v))
    # The creator's budget: at most 100 points of stance in all.
    total = sum(abs(v) for v in values.values())
    if total > 100:
        factor = 100.0 / total
        values = {t: int(v * factor) for t, v in values.items()}
    return values


def write_candidates(states):
    index_of = {name: n for n, (name, _) in enumerate(states)}
    written = []
    for key, first, last, gender, party, home, fund, stamina, money, leaning, traits in CANDIDATES:
        if home not in index_of:
            raise SystemExit(f"candidate {key}: unknown home state {home}")
        assert 1 <= fund <= 10 and 1 <= stamina <= 10 and 0 <= money <= 5000 and party in (0, 1, 2)
        entries = dict(stances(key, party, leaning))
        for (tag, *_), value in zip(TRAITS, traits):
            entries[tag] = value
        stance_lines = [f"\t\t\t<{tag}>{entries[tag]}</{tag}>"
                        for tag in sorted(entries, key=lambda t: t.encode()) if entries[tag] != 0]
        body = [
            "<PresidentialCandidates>",
            '\t<DataChecksum NoParse="1">',
            "\t\t<Ignore>Image,Config,FirstName,LastName,Gender,CopyNumber</Ignore>",
            "\t</DataChecksum>",
            f'\t<Candidate InternalName="{key}">',
            f"\t\t<FirstName>{first}</FirstName>",
            f"\t\t<LastName>{last}</LastName>",
            f"\t\t<Image>Gfx\\Candidate_Images\\{key}.png</Image>",
            f"\t\t<Config>{key}</Config>",
            f"\t\t<Gender>{gender}</Gender>",
            f"\t\t<FundRaisingAbility>{fund}</FundRaisingAbility>",
            f"\t\t<Stamina>{stamina}</Stamina>",
            f"\t\t<PoliticalParty>{party}</PoliticalParty>",
            f'\t\t<HomeState Map="USA">{index_of[home]}</HomeState>',
            f"\t\t<Money>{money}</Money>",
            '\t\t<IssueStanceMap InternalName="Default">',
            *stance_lines,
            "\t\t</IssueStanceMap>",
            "\t</Candidate>",
            "</PresidentialCandidates>",
        ]
        text = DECL + "\n".join(body) + "\n"
        seal = document_hash(text)
        text = text.replace("\t</Candidate>", f"\t\t<FileHash>{seal}</FileHash>\n\t</Candidate>")
        write(os.path.join(ENGLISH, f"{key}.candidatexml"), text)
        written.append(key)
    return written


# ---- settings and ladder ----------------------------------------------------------------

DEFAULT_INI = """; Installation defaults. The game writes a player's own Prefs.ini from its built-in defaults
; the first time it runs; the values below are those defaults, listed for reference.
; ResetPrefs=1 makes the game rewrite Prefs.ini with the defaults at every start.

[Setup]
ResetPrefs=0

[Video]
Fullscreen=0
HardwareMouseCursor=0
Multisample=4
Brightness=50
Contrast=50
AmbientLight=25
SpecularIntensity=100
GfxForceTnL=0
GfxForceNoBump=0
GfxForceNoPointSprites=0
GfxThrottleFrameRate=1
GfxDisableDOF=1
MaxMipMapLevels=0

[Sound]
MusicVolume=70
EventMusicVolume=70
SFXVolume=60
Sfx=1
Music=1
EventMusic=1

[Display]
SnapBack=1
LevelOfDetailZoomLevel=4
ShowAutoPilotLines=1
TacticalMapZoom=25
DrawOutlines=1
MapIconOnlyMode=0
MapIconScaleRate=5

[GameOptions]
EnableMods=0
UseLocalizedData=1
EnableToolTips=1
ScreenShotFormat=0
SnapBackWhenRotating=1
ZoomToCursor=1
AnimatedBobbling=1
AutoSave=1
TurnsBeforeAutoSaving=3
ShowNews=1
DynamicImportance=1
ClampImportance=1
TemperedAds=1
KillAds=1
UseStateError=1
ChatBalloonDelay=3000
ShowHelpOnStartGame=1
ShowAdTutorial=1
ShowSpeechTutorial=1
ShowFundraiseTutorial=1
ShowBuildTutorial=1
ShowSpecialInterestTutorial=1
ShowBattlegroundStateTutorial=1
ShowStrongLeadStateTutorial=1
ShowEndorsementTutorial=1
ShowPRCandPCTutorial=1
ShowRunningMateTutorial=1

[SetupOptions]
CampaignLength=0
StartingFunds=1
Difficulty=1
GameSpeed=2
RandomPopulation=0
RandomDemographics=0
RandomWealth=0
RandomImportance=0
PlayerName=Pat Smith
GameName=Campaign 2012
DefIP=127.0.0.1
DefPort=2509
CandidateName=GarrisonThale
OpponentName=DesmondWhitlock
DefaultRepublican=GarrisonThale
DefaultDemocrat=DesmondWhitlock
LastScenario=Campaign 2012

[Multiplayer]
DefaultDefaultServerPort=6112
DefaultDatabasePort=6000
"""


def write_settings(candidates):
    write(os.path.join(CONTENT, "Data", "Default.ini"), DEFAULT_INI)
    lines = ["; The campaign ladder: the challenger at each place (6 is met first, 1 last) and what",
             "; beating that challenger unlocks. DemSlot challengers face a Conservative (party 1)",
             "; candidate; RepSlot challengers face everyone else.", ""]
    for prefix in ("Dem", "Rep"):
        for place in sorted(LADDER[prefix], reverse=True):
            challenger, cands, ports = LADDER[prefix][place]
            for name in [challenger, *cands]:
                assert name in candidates, name
            lines.append(f"[{prefix}Slot{place}]")
            lines.append(f"Candidate={challenger}")
            lines += [f"UnlockCand{n}={c}" for n, c in enumerate(cands)]
            lines += [f"UnlockPort{n}={p}" for n, p in enumerate(ports)]
            lines.append("")
    write(os.path.join(CONTENT, "Data", "CampaignLadder.Ladder"), "\n".join(lines))


def main():
    states, from_map = load_states()
    if len(states) != 51:
        raise SystemExit(f"expected 51 states, found {len(states)}")
    write_issue_files(states)
    write_question_files()
    all_forums = [f["tag"] for f in FORUMS]
    write_scenario(SCENARIO_FILE, "Campaign 2012", "Scenario_USAModern.png",
                   "A modern race for the presidency across all fifty states and the District of Columbia. "
                   "Two major parties and an independent challenger fight for 270 electoral votes over a campaign "
                   "of ads, speeches, fund-raisers, interviews and endorsements.",
                   ("Air", "CampaignJet.x"), ["JetTakeOff_1", "JetTakeOff_2", "JetFlyBy_1"], all_forums)
    write_scenario("USAWhistleStop.BX2ScenarioXML", "Whistle-Stop Tour", "Scenario_USAWhistleStop.png",
                   "The same modern race, fought from the road: the candidates cross the country by campaign bus, "
                   "stopping in town halls, call-in shows and campus auditoriums along the way.",
                   ("Ground", "CampaignBus.x"), ["BusDepart_1", "BusDepart_2", "BusHorn_1"],
                   ["TownSquare", "HeartlandCallIn", "CampusConversation", "BreakfastTable"])
    write_endorsements()
    candidates = write_candidates(states)
    write_settings(candidates)
    print(f"content written ({'map files' if from_map else 'map tool table'} gave the state order)")


if __name__ == "__main__":
    main()
