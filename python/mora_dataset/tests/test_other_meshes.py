"""Algorithms whose segmentations are on meshes of their own or on labelled
points: the runner carries them onto the models' meshes with regionTidy
first, as tasks of their own, and scores them as any algorithm. End to end
through the command on copies of the shipped data set."""

import filecmp
import json
import os
import shutil

import numpy as np
import pytest

from conftest import DATASET, read_csv

MEASURES = ["GCE", "LCE", "GCE_area", "LCE_area", "HD", "HD_missing", "HD_false_alarm", "RI", "CD"]


def read_off(path):
    """The vertices and triangles of a text OFF file (the shipped meshes)."""
    words = open(path).read().split()
    assert words[0] == "OFF"
    nv, nf = int(words[1]), int(words[2])
    vertices = np.array(words[4:4 + 3 * nv], dtype=float).reshape(nv, 3)
    faces = np.array(words[4 + 3 * nv:4 + 3 * nv + 4 * nf], dtype=np.int64).reshape(nf, 4)
    assert (faces[:, 0] == 3).all()
    return vertices, faces[:, 1:]


def write_off(path, vertices, faces):
    with open(path, "w") as stream:
        stream.write(f"OFF\n{len(vertices)} {len(faces)} 0\n")
        stream.writelines("%.17g %.17g %.17g\n" % tuple(v) for v in vertices)
        stream.writelines("3 %d %d %d\n" % tuple(f) for f in faces)


def subdivide(vertices, faces):
    """Every face split into four at its edge midpoints: face f becomes faces
    4f .. 4f + 3, the last the middle one, whose centroid is f's."""
    points, middle = list(vertices), {}

    def midpoint(a, b):
        key = (min(a, b), max(a, b))
        if key not in middle:
            points.append((vertices[a] + vertices[b]) / 2)
            middle[key] = len(points) - 1
        return middle[key]
    children = []
    for a, b, c in faces:
        ab, bc, ca = midpoint(a, b), midpoint(b, c), midpoint(c, a)
        children += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
    return np.array(points), np.array(children)


def sample_points(vertices, faces, count, seed):
    """`count` points on the surface, uniform by area (seeded); the face each
    point lies on."""
    corners = vertices[faces]
    area = 0.5 * np.linalg.norm(np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0]), axis=1)
    rng = np.random.default_rng(seed)
    face = rng.choice(len(faces), count, p=area / area.sum())
    u, v = rng.random(count), rng.random(count)
    flip = u + v > 1
    u[flip], v[flip] = 1 - u[flip], 1 - v[flip]
    c = corners[face]
    return c[:, 0] + u[:, None] * (c[:, 1] - c[:, 0]) + v[:, None] * (c[:, 2] - c[:, 0]), face


def write_seg(path, labels):
    with open(path, "w") as stream:
        stream.writelines(f"{label}\n" for label in labels)


def write_ply_points(path, points, labels, binary=True):
    header = (f"ply\nformat {'binary_little_endian' if binary else 'ascii'} 1.0\nelement vertex {len(points)}\n"
              "property double x\nproperty double y\nproperty double z\nproperty int label\nend_header\n")
    with open(path, "wb") as stream:
        stream.write(header.encode())
        if binary:
            record = np.zeros(len(points), dtype=[("p", "<f8", 3), ("label", "<i4")])
            record["p"], record["label"] = points, labels
            stream.write(record.tobytes())
        else:
            stream.write("".join("%.17g %.17g %.17g %d\n" % (*p, l) for p, l in zip(points, labels)).encode())


def rows_of(out, model=None, source=None):
    return [row for row in read_csv(out / "scores.csv")[1:]
            if (model is None or row[0] == model) and (source is None or row[2] == source)]


def values(rows):
    return {(row[3], row[5]): float(row[6]) for row in rows}


def test_a_subdivided_copy_with_its_labels_scores_as_the_original(tool, shipped_scores, dataset_copy, tmp_path):
    # sdf5's spot and hand on meshes of their own: spot subdivided, hand
    # subdivided twice, each child face with its parent's label. Carried
    # back, every face of the model's mesh finds its own middle child at
    # distance 0: the labels, and so every score, are the original ones.
    (dataset_copy / "meshes" / "sdf5").mkdir()
    for model, times in (("spot", 1), ("hand", 2)):
        vertices, faces = read_off(DATASET + f"/meshes/{model}.off")
        labels = np.loadtxt(DATASET + f"/segs/sdf5/{model}.seg", dtype=np.int64)
        for _ in range(times):
            vertices, faces = subdivide(vertices, faces)
            labels = np.repeat(labels, 4)
        write_off(dataset_copy / "meshes" / "sdf5" / f"{model}.off", vertices, faces)
        write_seg(dataset_copy / "segs" / "sdf5" / f"{model}.seg", labels)
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    assert finished.stderr == ("mora-dataset score: 37 tasks, 0 complete, running 37 on the local engine\n"
                               f"mora-dataset report: {out}/report/index.html\n"
                               f"mora-dataset score: all 37 tasks complete; results in {out}\n")
    for name in ("scores.csv", "summary.csv", "summary.tex", "summary.md"):
        assert filecmp.cmp(shipped_scores / name, out / name, shallow=False), name
    assert read_csv(out / "transfers.csv") == [
        ["model", "category", "source", "segmentation", "from", "mesh", "faces", "faces_without_point",
         "share_without_point"],
        ["hand", "body", "sdf5", f"{dataset_copy}/segs/sdf5/hand.seg", "mesh", f"{dataset_copy}/meshes/sdf5/hand.off",
         "", "", ""],
        ["spot", "animal", "sdf5", f"{dataset_copy}/segs/sdf5/spot.seg", "mesh", f"{dataset_copy}/meshes/sdf5/spot.off",
         "", "", ""]]
    # Both the transfer and the scores on its labels record where they came from.
    work = out / "work" / "tasks"
    transfer = json.loads((work / "transfer/spot/sdf5/0/result.json").read_text())
    scored = json.loads((work / "score/spot/sdf5/0-1/result.json").read_text())
    expected = {"from": "mesh", "segmentation": f"{dataset_copy}/segs/sdf5/spot.seg",
                "onto": f"{dataset_copy}/meshes/spot.off", "mesh": f"{dataset_copy}/meshes/sdf5/spot.off"}
    assert transfer["transferred_from"] == expected
    assert scored["transferred_from"] == [expected]
    assert transfer["command"][-1] == "-keepSegments"

    # A rerun runs nothing; a changed mesh of the algorithm runs its transfer
    # and the scores of its labels again, and nothing else.
    again = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert "37 tasks, 37 complete, running 0" in again.stderr
    os.utime(dataset_copy / "meshes" / "sdf5" / "spot.off")
    again = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert again.returncode == 0, again.stderr
    assert "37 tasks, 33 complete, running 4" in again.stderr
    assert (out / "work" / "score-ran.txt").read_text() == (
        "transfer/spot/sdf5/0\nscore/spot/sdf5/0-0\nscore/spot/sdf5/0-1\nscore/spot/sdf5/0-2\n")
    assert filecmp.cmp(shipped_scores / "scores.csv", out / "scores.csv", shallow=False)


# Within how much a point cloud's scores lie of its mesh labels'. The points
# are sampled on spot's faces, eight per face on average and uniform by area
# (seeded), each labelled with its face's label. A face that some point lies
# on is that point's closest face (at distance 0), so it takes its own label
# exactly; only a face no point lies on (5.6 % of them here, the small ones)
# takes the label of the point closest to its centroid, which is another
# segment's only at a segment's border: some 0.3 % of the faces and 0.07 % of
# the area change sides. The Hamming distance and its rates move by that
# area share, the Rand index by about twice the share of faces, the cut
# discrepancy by how far the cuts moved (about an edge) over the mesh's
# radius, and the consistency errors most: a face's refinement error is
# relative to its segment's size, so a few faces of a small segment count
# several times over. This sample moves them by at most 0.013 (the
# consistency errors; HD 0.0007, RI 0.0035, CD 0.004); 0.02 bounds every
# measure with room for another sample.
POINT_TOLERANCE = 0.02


def test_a_point_cloud_scores_within_its_tolerance_of_the_mesh_labels(tool, shipped_scores, dataset_copy, tmp_path):
    vertices, faces = read_off(DATASET + "/meshes/spot.off")
    labels = np.loadtxt(DATASET + "/segs/sdf8/spot.seg", dtype=np.int64)
    points, face = sample_points(vertices, faces, 8 * len(faces), seed=20270103)
    os.remove(dataset_copy / "segs" / "sdf8" / "spot.seg")
    (dataset_copy / "points" / "sdf8").mkdir(parents=True)
    write_ply_points(dataset_copy / "points" / "sdf8" / "spot.ply", points, labels[face])
    # The same points as .npy with their labels in a segment file, for sdf5.
    os.remove(dataset_copy / "segs" / "sdf5" / "spot.seg")
    (dataset_copy / "points" / "sdf5").mkdir()
    labels5 = np.loadtxt(DATASET + "/segs/sdf5/spot.seg", dtype=np.int64)
    np.save(dataset_copy / "points" / "sdf5" / "spot.npy", points)
    write_seg(dataset_copy / "points" / "sdf5" / "spot.seg", labels5[face])
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    rows = read_csv(out / "transfers.csv")
    unreached = int(rows[1][7])
    assert [row[:7] for row in rows[1:]] == [
        ["spot", "animal", source, f"{dataset_copy}/points/{source}/spot.{ext}", "points", "", str(len(faces))]
        for source, ext in (("sdf5", "npy"), ("sdf8", "ply"))]
    assert rows[1][7:] == rows[2][7:] == [str(unreached), "%.6g" % (unreached / len(faces))]
    assert 0 < unreached < len(faces) / 10
    assert finished.stderr.splitlines()[-2] == (
        f"mora-dataset score: 2 of 2 point files left faces that no point reached, which took the label of the point "
        f"closest to them (at most {100 * unreached / len(faces):.2f} % of the faces, model spot of sdf5); see "
        f"{out}/transfers.csv")
    # The other models' scores are the shipped ones; spot's lie within the
    # tolerance of its mesh labels', and the names are the point files'.
    for source in ("sdf5", "sdf8"):
        ours, shipped = rows_of(out, "spot", source), rows_of(shipped_scores, "spot", source)
        assert {row[4].split(" vs ")[0] for row in ours} == {"spot.npy" if source == "sdf5" else "spot.ply"}
        assert values(ours).keys() == values(shipped).keys()
        for key, value in values(ours).items():
            assert abs(value - values(shipped)[key]) <= POINT_TOLERANCE, (source, key)
    assert [row for row in rows_of(out) if row[0] != "spot"] == \
        [row for row in rows_of(shipped_scores) if row[0] != "spot"]
    result = json.loads((out / "work/tasks/score/spot/sdf8/0-0/result.json").read_text())
    assert result["transferred_from"] == [{
        "from": "points", "segmentation": f"{dataset_copy}/points/sdf8/spot.ply",
        "onto": f"{dataset_copy}/meshes/spot.off", "labels": f"{dataset_copy}/points/sdf8/spot.ply",
        "faces": len(faces), "faces_without_point": unreached, "share_without_point": unreached / len(faces)}]

    # The stats of a point source are those of its labels on the model's mesh.
    stats = tool("stats", str(dataset_copy), "--out", str(out), "--no-plots")
    assert stats.returncode == 0, stats.stderr
    assert "stats: 27 tasks, 2 complete, running 25" in stats.stderr
    assert {row[3] for row in read_csv(out / "stats.csv")[1:] if row[0] == "spot" and row[2] != "human"} == \
        {"spot.npy", "spot.ply"}


def bad_points(root):
    """Point files regionTidy refuses, one per model of sdf8; spot's is fine."""
    os.makedirs(root / "points" / "sdf8")
    for model in ("blub_open", "hand", "human_woman", "penguin", "spot"):
        os.remove(root / "segs" / "sdf8" / f"{model}.seg")
    vertices, faces = read_off(DATASET + "/meshes/spot.off")
    points, face = sample_points(vertices, faces, 3000, seed=1)
    folder = root / "points" / "sdf8"
    np.save(folder / "blub_open.npy", points[:, :2])                                  # wrong shape
    write_seg(folder / "blub_open.seg", face)
    with open(folder / "hand.ply", "w") as stream:                                     # no label property
        stream.write("ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                     "property float z\nend_header\n0 0 0\n")
    np.save(folder / "human_woman.npy", points)                                       # fewer labels
    write_seg(folder / "human_woman.seg", face[:-1])
    np.save(folder / "penguin.npy", points)                                           # no labels at all
    write_ply_points(folder / "spot.ply", points, face)


def test_bad_point_files_fail_their_tasks_with_the_programs_words(tool, dataset_copy, tmp_path):
    bad_points(dataset_copy)
    out = tmp_path / "out"
    finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots")
    assert finished.returncode == 1, finished.stderr
    folder = f"{dataset_copy}/points/sdf8"
    mesh = f"{dataset_copy}/meshes"
    transfer_failures = [
        ("blub_open", f"{folder}/blub_open.npy", "255",
         f"MORA ERROR; Cannot read the .npy file {folder}/blub_open.npy: its shape (3000, 2) is not (N, 3): one row "
         "of x, y, z per point"),
        ("hand", f"{folder}/hand.ply", "255",
         f"MORA ERROR; PLY file {folder}/hand.ply has no vertex property label: no labels for its points"),
        ("human_woman", f"{folder}/human_woman.npy", "255",
         f"Input error!; Segment file {folder}/human_woman.seg holds 2999 ids, but the point file "
         f"{folder}/human_woman.npy holds 3000 points"),
        ("penguin", f"{folder}/penguin.npy", "1", f"Cannot read seg info from {folder}/penguin.seg"),
    ]
    categories = dict(row for row in read_csv(DATASET + "/categories.csv")[1:])
    failures = read_csv(out / "failures.csv")[1:]
    expected = []
    for model, files, status, message in transfer_failures:
        expected.append(["score", model, categories[model], "sdf8", files, status, message])
        shown = files.split()[0]
        for human in sorted(name for name in os.listdir(DATASET + "/segs/human") if name.startswith(model + "_")):
            expected.append(["score", model, categories[model], "sdf8", f"{shown} {dataset_copy}/segs/human/{human}", "",
                             f"not run: the labels of {shown} could not be carried onto the model's mesh "
                             f"{mesh}/{model}.off (transfer/{model}/sdf8/0): {message}"])
    assert sorted(failures) == sorted(expected)
    assert finished.stderr.endswith(f"mora-dataset score: {len(expected)} failed (of 40 tasks); see {out}/failures.csv\n")
    assert {row[0] for row in rows_of(out, source="sdf8")} == {"spot"}
    # A mesh and a point file of the reference source, and a model with both
    # a segment file and a point file, are refused before anything runs.
    (dataset_copy / "segs" / "sdf8" / "spot.seg").write_text("0\n")
    refused = tool("score", str(dataset_copy), "--out", str(tmp_path / "other"))
    assert (refused.returncode, refused.stderr) == (
        2, "mora-dataset: error: model spot of source 'sdf8' has both segment files in segs/sdf8/ and a point file "
           "in points/sdf8/: keep one of the two\n")


def test_a_manifest_gives_every_row_its_mesh(tool, dataset_copy, tmp_path):
    # sdf5's spot on a subdivided copy and sdf8's spot as points, given by a
    # manifest: the same results as the layout that holds the same files.
    (dataset_copy / "meshes" / "sdf5").mkdir()
    vertices, faces = read_off(DATASET + "/meshes/spot.off")
    labels = np.loadtxt(DATASET + "/segs/sdf5/spot.seg", dtype=np.int64)
    fine, fine_faces = subdivide(vertices, faces)
    write_off(dataset_copy / "meshes" / "sdf5" / "spot.off", fine, fine_faces)
    write_seg(dataset_copy / "segs" / "sdf5" / "spot.seg", np.repeat(labels, 4))
    points, face = sample_points(vertices, faces, 4000, seed=3)
    os.remove(dataset_copy / "segs" / "sdf8" / "spot.seg")
    (dataset_copy / "points" / "sdf8").mkdir(parents=True)
    np.save(dataset_copy / "points" / "sdf8" / "spot.npy", points)
    write_seg(dataset_copy / "points" / "sdf8" / "labels.seg", np.loadtxt(DATASET + "/segs/sdf8/spot.seg",
                                                                          dtype=np.int64)[face])
    layout_out = tmp_path / "layout"
    shutil.copy(dataset_copy / "points" / "sdf8" / "labels.seg", dataset_copy / "points" / "sdf8" / "spot.seg")
    assert tool("score", str(dataset_copy), "--out", str(layout_out), "--no-plots").returncode == 0
    os.remove(dataset_copy / "points" / "sdf8" / "spot.seg")

    categories = dict(row for row in read_csv(DATASET + "/categories.csv")[1:])
    lines = ["model,mesh,source,segmentation,category,labels"]
    for source in ("human", "sdf5", "sdf8"):
        for name in sorted(os.listdir(dataset_copy / "segs" / source)):
            model = name[:-4] if source != "human" else name[:-6]
            mesh = "meshes/sdf5/spot.off" if (source, model) == ("sdf5", "spot") else f"meshes/{model}.off"
            lines.append(f"{model},{mesh},{source},segs/{source}/{name},{categories[model]},")
    lines.append(f"spot,,sdf8,points/sdf8/spot.npy,animal,points/sdf8/labels.seg")
    manifest = dataset_copy / "manifest.csv"
    manifest.write_text("\n".join(lines) + "\n")
    out = tmp_path / "manifest"
    finished = tool("score", str(manifest), "--out", str(out), "--no-plots")
    assert finished.returncode == 0, finished.stderr
    for name in ("scores.csv", "summary.csv", "summary.md"):
        assert filecmp.cmp(layout_out / name, out / name, shallow=False), name
    transfers = read_csv(out / "transfers.csv")
    assert [row[3:6] for row in transfers[1:]] == [
        [f"{dataset_copy}/segs/sdf5/spot.seg", "mesh", f"{dataset_copy}/meshes/sdf5/spot.off"],
        [f"{dataset_copy}/points/sdf8/spot.npy", "points", ""]]
    assert transfers[1:] == [row[:3] + [row[3].replace("spot.seg", "spot.seg")] + row[4:]
                             for row in read_csv(layout_out / "transfers.csv")[1:]][:1] + transfers[2:]


@pytest.mark.parametrize("engine", ["parallel", "slurm"])
def test_the_other_engines_run_the_transfers_alike(tool, slurm, dataset_copy, tmp_path, engine):
    # Transfers of both kinds, on two array elements at most: each task on
    # carried labels runs in its transfer's element, after it.
    vertices, faces = read_off(DATASET + "/meshes/hand.off")
    (dataset_copy / "meshes" / "sdf5").mkdir()
    fine, fine_faces = subdivide(vertices, faces)
    write_off(dataset_copy / "meshes" / "sdf5" / "hand.off", fine, fine_faces)
    write_seg(dataset_copy / "segs" / "sdf5" / "hand.seg",
              np.repeat(np.loadtxt(DATASET + "/segs/sdf5/hand.seg", dtype=np.int64), 4))
    points, face = sample_points(vertices, faces, 5000, seed=5)
    os.remove(dataset_copy / "segs" / "sdf8" / "hand.seg")
    (dataset_copy / "points" / "sdf8").mkdir(parents=True)
    write_ply_points(dataset_copy / "points" / "sdf8" / "hand.ply", points,
                     np.loadtxt(DATASET + "/segs/sdf8/hand.seg", dtype=np.int64)[face], binary=False)
    runs = {}
    for name, words in (("local", []), (engine, ["--engine", engine, "--array-size", "2"] if engine == "slurm"
                                        else ["--engine", engine])):
        out = tmp_path / name
        finished = tool("score", str(dataset_copy), "--out", str(out), "--no-plots", *words, env=slurm.environment)
        assert finished.returncode == 0, (name, finished.stderr)
        runs[name] = out
    for name in ("scores.csv", "summary.csv", "transfers.csv", "failures.csv"):
        assert filecmp.cmp(runs["local"] / name, runs[engine] / name, shallow=False), name
