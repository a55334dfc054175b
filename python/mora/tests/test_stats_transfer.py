"""segment_stats against regionStats's files, transfer against regionTidy's."""
import numpy as np
import pytest

import mora
from conftest import lines, program, run, written


def test_segment_stats_equal_the_statistics_files(data, tmp_path):
    status, _, err = run([program("regionStats"), data / "spot.off", "-id", "spot", "-nFilesIn", 3, "-dirIn", data,
                          "-dirStat", tmp_path, "-area", "-numSegments", "-length", "-angle"])
    assert (status, err) == (1, "")  # the program's ordinary end
    mesh = mora.load_mesh(data / "spot.off")
    ours = {key: [] for key in ("area", "areaRatio", "length", "lengthRatio", "angleOnCut", "angleNotOnCut", "nseg")}
    for i in range(3):
        stats = mora.segment_stats(mesh, mora.read_segmentation(data / f"spot_{i}.seg", mesh))
        for key in ours:
            if key == "nseg":
                ours[key].append("%d\t%d" % stats[key])
            else:
                assert stats[key].dtype == np.float64
                ours[key] += [written(v) for v in stats[key]]
    for key, text in ours.items():
        assert text == lines(tmp_path / f"spot.{key}"), key


@pytest.mark.parametrize("source, segment_file, target", [
    ("spot.off", "spot_1.seg", "blub_open.off"),
    ("hand.off", "hand_1.seg", "hand.off"),
    ("blub_open.off", None, "spot.off"),
])
def test_transfer_equals_regionTidys_segment_file(data, tmp_path, source, segment_file, target):
    source_mesh = mora.load_mesh(data / source)
    target_mesh = source_mesh if target == source else mora.load_mesh(data / target)
    if segment_file:
        labels = mora.read_segmentation(data / segment_file, source_mesh)
    else:
        # Labels by position: eight octants, each of which falls apart on a
        # curved surface into pieces that the split numbers apart.
        centres = source_mesh.vertices[source_mesh.faces].mean(axis=1)
        labels = ((centres > np.median(centres, axis=0)) * [1, 2, 4]).sum(axis=1)
        segment_file = tmp_path / "source.seg"
        segment_file.write_text("".join(f"{l}\n" for l in labels))
    out = tmp_path / "out.seg"
    status, _, err = run([program("regionTidy"), data / source, data / segment_file, out, data / target])
    assert (status, err) == (0, "")
    result = mora.transfer(source_mesh, labels, target_mesh)
    assert result.dtype == np.int64
    assert [str(v) for v in result] == lines(out)


def test_transfer_without_split_hands_back_the_labels_as_given(data):
    mesh = mora.load_mesh(data / "hand.off")
    labels = mora.read_segmentation(data / "hand_1.seg", mesh) * 10 - 3
    np.testing.assert_array_equal(mora.transfer(mesh, labels, mesh, split_parts=False), labels)


def test_transfer_takes_labels_of_any_number_of_values():
    # A strip of 2^20 + 2 faces, each labelled apart past 2^40: more distinct
    # values than 2^20. Without the split every face gets its closest face's
    # label back; with it every face is a piece of its own, numbered in face
    # order. No value is refused or merged with another.
    columns = (1 << 20) // 2 + 2
    x = np.repeat(np.arange(columns, dtype=np.float64), 2)
    vertices = np.stack([x, np.tile([0.0, 1.0], columns), np.zeros_like(x)], axis=1)
    low = 2 * np.arange(columns - 1)
    faces = np.empty((2 * (columns - 1), 3), dtype=np.int64)
    faces[0::2] = np.stack([low, low + 2, low + 1], axis=1)
    faces[1::2] = np.stack([low + 1, low + 2, low + 3], axis=1)
    mesh = mora.Mesh(vertices, faces)
    labels = np.arange(len(faces), dtype=np.int64) * 7 - (1 << 40)
    np.testing.assert_array_equal(mora.transfer(mesh, labels, mesh, split_parts=False), labels)
    np.testing.assert_array_equal(mora.transfer(mesh, labels, mesh), np.arange(len(faces)))
